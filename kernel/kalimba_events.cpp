// Parameter changes by id, note events with voice allocation, and the full reset.
#include <algorithm>
#include <cmath>

#include "kalimba_processor.h"
#include "kernel_math.h"

namespace velto::kernel {

const std::string_view PARAMETER_IDS[PARAMETER_COUNT] = {
    "kalimba.family", "kalimba.layout", "tine.pluck", "tine.decay",  "tine.buzz",
    "box.tick",       "body.resonance", "body.width", "amp.release", "master.level",
};

const double PARAMETER_DEFAULTS[PARAMETER_COUNT] = {0, 1, 0.55, 1, 0, 0, 0.45, 0.4, 0.5, 0.8};

namespace {

enum class ParameterId { Family, Layout, Pluck, Decay, Buzz, Tick, Resonance, Width, Release, Level, Unknown };

ParameterId parameterFor(std::string_view id) {
    for (int slot = 0; slot < PARAMETER_COUNT; ++slot) {
        if (PARAMETER_IDS[slot] == id) return static_cast<ParameterId>(slot);
    }
    return ParameterId::Unknown;
}

void markTablesDirty(KernelState& state) { state.modal.tablesDirty = 1; }

// Notes are compared as doubles: a fractional note matches no entry and no voice.
void releaseNote(ModalStruckState& m, double note) {
    for (int v = 0; v < MODAL_STRUCK_MAX_VOICES && v < m.voiceLimit; ++v) {
        // Restarts the fade from full gain when the voice is already releasing.
        if (m.voiceActive[v] == 1 && m.voiceNote[v] == note) m.releaseRemaining[v] = m.releaseLength[v];
    }
}

int findNoteEntry(const ModalStruckState& m, double note) {
    for (int e = 0; e < m.noteEntryCount && e < MODAL_STRUCK_MAX_NOTES; ++e) {
        if (m.noteMidi[e] == note) return e;
    }
    return -1;
}

// The lowest free voice, else the one started longest ago (held or releasing;
// the lower index wins a tie).
int chooseVoice(const ModalStruckState& m) {
    const int limit = std::min(MODAL_STRUCK_MAX_VOICES, m.voiceLimit);
    for (int v = 0; v < limit; ++v) {
        if (m.voiceActive[v] == 0) return v;
    }
    int oldest = 0;
    for (int u = 1; u < limit; ++u) {
        if (m.voiceStamp[u] < m.voiceStamp[oldest]) oldest = u;
    }
    return oldest;
}

void startNote(KernelState& state, double note, double value) {
    ModalStruckState& m = state.modal;
    if (m.tablesDirty == 1) rebuildKalimbaTables(state);
    // Every note-on that gets this far takes a stamp, even one without a tine.
    const uint32_t stamp = m.noteCounter;
    m.noteCounter = stamp + 1;
    const int entry = findNoteEntry(m, note);
    if (entry < 0) return;
    startModalStruckVoice(m, chooseVoice(m), entry, value, stamp);
}

}  // namespace

bool setParameter(KernelState& state, std::string_view id, double value) {
    const ParameterId parameter = parameterFor(id);
    if (parameter == ParameterId::Unknown || !std::isfinite(value)) return false;
    ModalStruckState& m = state.modal;
    switch (parameter) {
        case ParameterId::Family:
            state.shape[0] = value;
            applyFamilyTail(state);
            markTablesDirty(state);
            break;
        case ParameterId::Layout:
            state.shape[1] = value;
            markTablesDirty(state);
            break;
        case ParameterId::Pluck: setModalStruckV2Param(m, MODAL_STRUCK_PARAM_HARDNESS, clampTo(value, 0, 1)); break;
        case ParameterId::Decay: {
            const double d = clampTo(value, 0.2, 2.5);
            state.shape[2] = d;
            setModalStruckV2Param(m, MODAL_STRUCK_PARAM_DECAY_SCALE, d);
            markTablesDirty(state);
            break;
        }
        case ParameterId::Buzz: setModalStruckV2Param(m, MODAL_STRUCK_PARAM_NOISE, clampTo(value * 0.18, 0, 1)); break;
        case ParameterId::Tick: break;  // accepted; the kalimba has no tick sound
        case ParameterId::Resonance:
            setModalStruckV2Param(m, MODAL_STRUCK_PARAM_DAMPING, clampTo(1.6 - value, 0.2, 3));
            break;
        case ParameterId::Width: setModalStruckV2Param(m, MODAL_STRUCK_PARAM_STEREO_WIDTH, clampTo(value, 0, 1)); break;
        case ParameterId::Release: setModalStruckV2Param(m, MODAL_STRUCK_PARAM_RELEASE, clampTo(value, 0.02, 3)); break;
        case ParameterId::Level: setModalStruckV2Param(m, MODAL_STRUCK_PARAM_MASTER, clampTo(value, 0, 1)); break;
        case ParameterId::Unknown: return false;
    }
    return true;
}

bool applyParameter(KernelState& state, int slot, double value) {
    if (slot < 0 || slot >= PARAMETER_COUNT) return false;
    return setParameter(state, PARAMETER_IDS[slot], value);
}

bool handleEvent(KernelState& state, double kind, double note, double value) {
    if (!std::isfinite(note) || !std::isfinite(value)) return false;
    if (kind != PROCESSOR_EVENT_NOTE_ON && kind != PROCESSOR_EVENT_NOTE_OFF) return false;
    if (note < 0 || note > 127) return false;
    if (kind == PROCESSOR_EVENT_NOTE_OFF) {
        releaseNote(state.modal, note);
    } else {
        startNote(state, note, value);
    }
    return true;
}

void reset(KernelState& state) {
    for (int v = 0; v < MODAL_STRUCK_MAX_VOICES; ++v) resetModalStruckVoice(state.modal, v);
    state.modal.noteCounter = 1;
    applyKalimbaFactoryDefaults(state);
}

}  // namespace velto::kernel
