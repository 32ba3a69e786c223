#include "shell/processor_intake.h"

#include "params/param_table.h"

namespace velto {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

void queuePoints(KernelEngine& engine, IParamValueQueue& queue, unsigned id) {
    const int32 points = queue.getPointCount();
    for (int32 index = 0; index < points; ++index) {
        int32 offset = 0;
        ParamValue value = 0.0;
        if (queue.getPoint(index, offset, value) == kResultOk) engine.pushParamNormalized(id, value, offset);
    }
}

}  // namespace

void queueParameterChanges(KernelEngine& engine, IParameterChanges* changes) {
    if (changes == nullptr) return;
    const int32 count = changes->getParameterCount();
    for (int32 index = 0; index < count; ++index) {
        IParamValueQueue* queue = changes->getParameterData(index);
        if (queue == nullptr) continue;
        const ParamID id = queue->getParameterId();
        if (id < kParamCount) queuePoints(engine, *queue, id);
    }
}

void queueNoteEvents(KernelEngine& engine, IEventList* events) {
    if (events == nullptr) return;
    const int32 count = events->getEventCount();
    for (int32 index = 0; index < count; ++index) {
        Event event{};
        if (events->getEvent(index, event) != kResultOk) continue;
        const unsigned route =
            engine.eventRouteForInput(event.busIndex < 0 ? 0u : static_cast<unsigned>(event.busIndex));
        switch (event.type) {
            case Event::kNoteOnEvent: {
                const NoteOnEvent& note = event.noteOn;
                const unsigned channel = static_cast<unsigned>(note.channel);
                // Written so that a velocity that is not a number also ends the note.
                if (note.velocity > 0.0f)
                    engine.pushNoteOn(note.pitch, note.velocity, event.sampleOffset, route, channel);
                else
                    engine.pushNoteOff(note.pitch, event.sampleOffset, route, channel);
                break;
            }
            case Event::kNoteOffEvent:
                engine.pushNoteOff(event.noteOff.pitch, event.sampleOffset, route,
                                   static_cast<unsigned>(event.noteOff.channel));
                break;
            default: break;
        }
    }
}

}  // namespace velto
