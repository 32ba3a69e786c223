// The kalimba processor: turns the modal struck engine into two instrument
// families and four boards, maps the ten host parameters onto the engine, handles
// note events with voice allocation and renders stretches of frames.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "modal_struck.h"

namespace velto::kernel {

inline constexpr int KALIMBA_MAX_FRAMES = 128;
inline constexpr int KALIMBA_VOICE_COUNT = 12;
inline constexpr int KALIMBA_LAYOUT_COUNT = 4;
inline constexpr int MAX_TINES = 25;
inline constexpr int PARTIAL_COUNT = 4;
inline constexpr double MUSIC_BOX_TWIN_DETUNE = 1.0035;
inline constexpr double MUSIC_BOX_TWIN_AMP = 0.45;

inline constexpr int PROCESSOR_EVENT_NOTE_ON = 2;
inline constexpr int PROCESSOR_EVENT_NOTE_OFF = 3;

// One kernel instance's processor state.
struct KernelState {
    float mix[2];     // left and right accumulators of the frame being rendered
    double shape[3];  // family, layout and decay multiplier as last set
    bool prepared;
    ModalStruckState modal;
};

struct PrepareRecord {
    double inputChannels;
    double maxFrames;
    double outputChannels;
    double sampleRate;
};

struct FloatView {
    float* data;
    std::size_t count;
};

struct BlockRecord {
    double channelStride;
    double frameCount;
    double frameOffset;
    FloatView input;
    double inputChannels;
    FloatView output;
    double outputChannels;
};

// Returns a new, unprepared state, or null when memory is exhausted.
std::unique_ptr<KernelState> createState();
bool prepare(KernelState& state, const PrepareRecord& record);
bool setParameter(KernelState& state, std::string_view id, double value);
bool handleEvent(KernelState& state, double kind, double note, double value);
bool process(KernelState& state, const BlockRecord& block);
void reset(KernelState& state);

// The host parameter ids by parameter slot, and the slot form of setParameter.
inline constexpr int PARAMETER_COUNT = 10;
extern const std::string_view PARAMETER_IDS[PARAMETER_COUNT];
extern const double PARAMETER_DEFAULTS[PARAMETER_COUNT];
bool applyParameter(KernelState& state, int slot, double value);

void rebuildKalimbaTables(KernelState& state);
// Whether board 0..KALIMBA_LAYOUT_COUNT-1 has a tine for the MIDI note.
bool boardHasTine(int board, int note);
void applyKalimbaFactoryDefaults(KernelState& state);
void applyFamilyTail(KernelState& state);

// The six operations as the entry layer reaches them.
struct ProcessorOperations {
    std::unique_ptr<KernelState> (*createState)();
    bool (*prepare)(KernelState&, const PrepareRecord&);
    bool (*setParameter)(KernelState&, std::string_view, double);
    bool (*handleEvent)(KernelState&, double, double, double);
    bool (*process)(KernelState&, const BlockRecord&);
    void (*reset)(KernelState&);
};

inline constexpr ProcessorOperations processor{createState, prepare, setParameter, handleEvent, process, reset};

}  // namespace velto::kernel
