#include "process_buffers.h"

namespace velto::host {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

template <typename Interface>
tresult answerInterface(Interface* self, const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Interface::iid)) {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace

EventList::EventList(int capacity) : events(static_cast<size_t>(capacity)) {}

int32 PLUGIN_API EventList::getEventCount() { return count; }

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e) {
    if (index < 0 || index >= count) return kInvalidArgument;
    e = events[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e) {
    if (count >= static_cast<int>(events.size())) return kOutOfMemory;
    events[static_cast<size_t>(count++)] = e;
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj) {
    return answerInterface<IEventList>(this, iid, obj);
}

ParamValueQueue::ParamValueQueue(int capacity) : points(static_cast<size_t>(capacity)) {}

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
    if (index < 0 || index >= count) return kInvalidArgument;
    sampleOffset = points[static_cast<size_t>(index)].offset;
    value = points[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
    int position = 0;
    while (position < count && points[static_cast<size_t>(position)].offset < sampleOffset) ++position;
    if (position < count && points[static_cast<size_t>(position)].offset == sampleOffset) {
        points[static_cast<size_t>(position)].value = value;
        index = position;
        return kResultOk;
    }
    if (count >= static_cast<int>(points.size())) return kOutOfMemory;
    for (int i = count; i > position; --i) points[static_cast<size_t>(i)] = points[static_cast<size_t>(i - 1)];
    points[static_cast<size_t>(position)] = {sampleOffset, value};
    ++count;
    index = position;
    return kResultOk;
}

tresult PLUGIN_API ParamValueQueue::queryInterface(const TUID iid, void** obj) {
    return answerInterface<IParamValueQueue>(this, iid, obj);
}

ParameterChanges::ParameterChanges(int maxParameters, int maxPointsPerParameter) {
    queues.reserve(static_cast<size_t>(maxParameters));
    for (int i = 0; i < maxParameters; ++i) queues.emplace_back(maxPointsPerParameter);
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= count) return nullptr;
    return &queues[static_cast<size_t>(index)];
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index) {
    for (int i = 0; i < count; ++i) {
        if (queues[static_cast<size_t>(i)].getParameterId() == id) {
            index = i;
            return &queues[static_cast<size_t>(i)];
        }
    }
    if (count >= static_cast<int>(queues.size())) return nullptr;
    index = count;
    ParamValueQueue& queue = queues[static_cast<size_t>(count++)];
    queue.reset(id);
    return &queue;
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj) {
    return answerInterface<IParameterChanges>(this, iid, obj);
}

bool ParameterChanges::addPoint(ParamID id, int32 sampleOffset, ParamValue value) {
    int32 index = 0;
    IParamValueQueue* queue = addParameterData(id, index);
    return queue != nullptr && queue->addPoint(sampleOffset, value, index) == kResultOk;
}

}  // namespace velto::host
