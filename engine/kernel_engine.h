// KernelEngine: the host-side driver of the synthesis kernel. It checks the host
// format and creates the kernel instance (at the host rate, or at 48000 Hz
// behind the sample-rate adapter when the kernel refuses the host rate), keeps
// the shadow of the ten parameter values and re-sends what the kernel has not
// accepted, queues the block's timed events and renders host blocks of any size
// up to 16384 frames in kernel sub-blocks of at most 128 frames, and records
// what goes wrong as diagnostics.
//
// Threads: setup, state restores and the diagnostics store run on the main
// thread; the pushes and the renderers on the audio thread, which never
// allocates, locks or makes a system call (trace writes aside) and is the only
// writer of the parameter shadow. The two meet only in the parameter handoff
// (restored values in, shadow snapshots out), the atomic republish flag and the
// lock-free realtime diagnostic ring.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "banks/runtime_bank.h"
#include "diagnostics/runtime_diagnostic.h"
#include "event_queue.h"
#include "kernel_api.h"
#include "pad_override_slot.h"
#include "parameter_handoff.h"
#include "params/param_table.h"
#include "rate_adapter.h"
#include "rate_fraction.h"
#include "realtime_diagnostic_ring.h"

namespace velto {

struct StateChunk;

// How recalling the bank named by a restored state ended.
enum BankRecallOutcome : std::uint8_t {
    kBankRecallNone = 0,          // no bank named, or nothing to report
    kBankRecallMissing = 2,       // the named bank is not contained in this build
    kBankRecallHashMismatch = 3,  // its manifest hash differs from the compiled one
};

// Every key at full velocity sensitivity.
constexpr std::array<float, 128> unitVelocitySensitivity() {
    std::array<float, 128> table{};
    for (float& value : table) value = 1.0f;
    return table;
}

class KernelEngine {
public:
    static constexpr int kMaxHostBlockFrames = 16384;
    static constexpr int kKernelBlockFrames = 128;
    static constexpr int kVariationCount = 20;

    // `kernel` is the kernel module the engine drives; it must outlive the engine.
    explicit KernelEngine(const KernelApi& kernel = staticKernelApi());
    ~KernelEngine();
    KernelEngine(const KernelEngine&) = delete;
    KernelEngine& operator=(const KernelEngine&) = delete;

    // --- Setup (main thread) ---
    bool setup(double sampleRate, int maxBlockFrames);
    bool ready() const { return ready_; }
    bool blockFailed() const { return blockFailed_; }
    bool rateConverted() const { return rateConverted_; }
    bool adapterFailed() const { return adapterFailed_; }
    double hostRate() const { return hostRate_; }
    std::uint64_t rateNumerator() const { return rate_.numerator; }
    std::uint64_t rateDenominator() const { return rate_.denominator; }
    int maxBlockFrames() const { return maxBlockFrames_; }
    // Samples of delay the adapter adds: 0 when the kernel runs at the host rate.
    int latencySamples() const;
    std::uint32_t instanceToken() const { return handle_; }
    bool hasKernel() const { return true; }
    static bool kernelTrapped();

    // The engine's event bus shape: one input, no output, every input on route 0.
    unsigned eventInputCount() const { return 1; }
    unsigned eventOutputCount() const { return 0; }
    unsigned eventRouteForInput(unsigned) const { return 0; }

    // --- Parameters ---
    // Audio thread: queues a parameter change at `frame` of the coming block.
    bool pushParamNormalized(unsigned id, double normalized, int frame);
    // Main thread (state restore): the audio thread takes the value into the
    // shadow at the start of its next kernel sub-block, and the kernel gets it
    // there. An automation point delivered later in that block, or in a later
    // block, wins over it: whichever reaches the shadow last holds.
    void setParamValue(unsigned id, double plain);
    // The same for the values whose `present` flag is set, taken in one step.
    void setParamValues(const double (&plain)[kParamCount], const bool (&present)[kParamCount]);
    // The value a restore left and the audio thread has not taken yet, else the shadow's.
    double paramValue(unsigned id) const;
    // Main thread: the ten values of one moment between blocks, restores not yet
    // taken laid over them; what a state document saved now should hold.
    void parameterSnapshot(double (&values)[kParamCount]) const { handoff_.snapshot(values); }
    // Audio thread, after each processBlock: publishes the shadow for parameterSnapshot.
    void publishParameterSnapshot() { handoff_.publish(shadow_); }
    // Audio thread: re-sends shadow values the kernel lacks, except those with an
    // explicit change at frame 0 of this block.
    void publishDirtyProductParameters(const bool* explicitAtStart);
    // Audio thread: sends one value at `frame` of the current kernel sub-block.
    bool pushProductParameter(unsigned id, unsigned frame, double value, const char* source);
    void setVariation(int variation);
    int variation() const { return variation_; }

    // --- Events and rendering (audio thread) ---
    bool pushNoteOn(int pitch, double velocity, int frame, unsigned route, unsigned channel);
    bool pushNoteOff(int pitch, int frame, unsigned route, unsigned channel);
    bool pushController(unsigned controller, unsigned value, int frame, unsigned route, unsigned channel);
    void sortEventsInPlace() { events_.sortByFrame(); }
    int queuedEventCount() const { return events_.size(); }
    // The velocity a note-on is queued with; the host's, unchanged.
    double resolveSamplerVelocity(int pitch, double velocity) const;
    // The kernel handles sustain itself.
    void resolveSustainEvents() {}

    void processBlock(const float* const* inputs, int inputChannels, float* const* outputs, int outputChannels,
                      int frames);
    // The same, with an auxiliary input set that the instrument ignores.
    void processBlock(const float* const* inputs, int inputChannels, const float* const* auxInputs,
                      int auxInputChannels, float* const* outputs, int outputChannels, int frames);
    bool processHandleV2RateConverted(const float* const* inputs, int inputChannels, float* const* outputs,
                                      int outputChannels, int frames);
    void resetRateAdapterState();

    static void clearOutputs(float* const* outputs, int channels, int frames);
    static void renderChannel(const float* source, float* destination, int frames);

    // --- Event history: an offline recorder of queued events ---
    void appendEventsToHistory(int frames);
    void renderInstrumentBlock(float* const* outputs, int channels, int frames);
    const std::vector<std::uint8_t>& eventHistory() const { return history_; }

    // --- Diagnostics ---
    // Main thread: appends a full record to the store.
    void recordDiagnostic(unsigned code, std::uint8_t severity, std::uint8_t phase, const char* message,
                          const char* detail);
    // Audio thread: appends a compact record to the realtime ring.
    void recordRealtimeDiagnostic(unsigned code, std::uint8_t severity, std::uint8_t phase);
    // Main thread: moves the ring's records into the store and reports drops.
    void drainRuntimeDiagnostics();
    // Main thread: the ring holds unread records or counted drops.
    bool hasUndrainedRuntimeDiagnostics() const { return realtime_.hasUnread(); }
    const velto_runtime_diagnostic_ring& diagnostics() const { return diagnostics_; }
    // Main thread: records that a restored state named a bank that cannot be
    // recalled; only the missing and hash-mismatch outcomes make a record.
    void recordBankRecallFailure(BankRecallOutcome outcome, const char* bankId);
    // Main thread: this engine holds no banks, so a restored state that names one
    // (a present reference with a non-empty id) is recorded as missing.
    BankRecallOutcome recallSampleBank(const StateChunk& chunk);
    // Main thread: records a failed runtime bank load; nothing for outcome 0.
    void recordRuntimeBankFailure(RuntimeBankOutcome outcome, const char* detail, const char* source);

    // --- Sampler bank and pad overrides (main thread unless noted) ---
    // The kernel has no sample player: every runtime bank is refused (false)
    // and nothing is kept, so runtimeBank() stays empty.
    bool publishRuntimeBank(std::shared_ptr<const StagedBank> bank);
    const std::shared_ptr<const StagedBank>& runtimeBank() const { return runtimeBank_; }
    void unloadSampleBankContent() {}
    bool requestSampleBankIndex(unsigned) { return false; }
    bool publishSamplerPadOverrides(const SamplerPadOverrides& overrides);
    const std::shared_ptr<const SamplerPadOverrides>& currentPadOverrides() const { return padOverrides_.current(); }
    std::size_t retiredPadOverrideCount() const { return padOverrides_.retiredCount(); }
    std::uint32_t padOverrideGeneration() const { return padOverrides_.generation(); }
    // Audio thread: the published pad overrides (null before the first), without
    // locking or allocating.
    const SamplerPadOverrides* padOverridesForAudio() { return padOverrides_.acquireForReader(); }
    void refreshSamplerPadVelocitySensitivity(const SamplerPadOverrides* overrides, const StagedBank* bank);
    float velocitySensitivity(int key) const { return velocitySensitivity_[key & 127]; }

private:
    bool acceptFormat(double sampleRate, int maxBlockFrames);
    void rejectFormat(double sampleRate, int maxBlockFrames);
    bool failSetup();
    void createKernelInstance();
    void destroyKernelInstance();
    void fetchKernelViews();
    bool kernelBlockUsable(float* const* outputs, int outputChannels, int frames) const;
    void recordSetupFailure(DiagnosticCode code, DiagnosticSeverity severity, const char* message);
    void recordBlockFailure(DiagnosticCode code, DiagnosticSeverity severity);
    void failBlock(float* const* outputs, int outputChannels, int frames, DiagnosticCode code,
                   DiagnosticSeverity severity);

    bool pushEvent(const EngineEvent& event);
    void flushParameterEvents();
    void markExplicitAtStart(bool (&explicitAtStart)[kParamCount]) const;
    void processDirect(float* const* outputs, int outputChannels, int frames);
    void deliverDirectEvents(int start, int length, unsigned long long block);
    double deliverNoteEvent(const EngineEvent& event, unsigned frame);
    void copyKernelOutput(float* const* outputs, int outputChannels, int start, int length) const;
    void processRateConverted(const float* const* inputs, int inputChannels, float* const* outputs, int outputChannels,
                              int frames);
    void markExplicitAtKernelStart(bool (&explicitAtStart)[kParamCount]) const;
    void deliverAdapterEvents(std::uint64_t start, std::uint64_t length);

    const KernelApi& kernel_;

    // Format and instance.
    RateFraction rate_;
    double hostRate_ = 48000.0;
    int maxBlockFrames_ = 0;
    bool ready_ = false;
    bool blockFailed_ = false;
    bool rateConverted_ = false;
    bool adapterFailed_ = false;
    std::uint32_t handle_ = 0;
    float* inputView_ = nullptr;
    std::size_t inputViewCount_ = 0;
    float* outputView_ = nullptr;
    std::size_t outputViewCount_ = 0;

    // Parameters. The shadow is written by the main thread while the audio thread
    // reads it; atomics keep that free of data races at no cost on the audio side.
    std::atomic<double> shadow_[kParamCount];
    double published_[kParamCount];
    std::atomic<bool> republishPending_{true};
    ParameterHandoff handoff_;
    int variation_ = 16;

    EngineEventQueue events_;
    RateAdapter adapter_;
    std::vector<std::uint8_t> history_;
    std::uint64_t historyFramePosition_ = 0;

    velto_runtime_diagnostic_ring diagnostics_{};
    RealtimeDiagnosticRing realtime_;

    std::shared_ptr<const StagedBank> runtimeBank_;
    PadOverrideSlot padOverrides_;
    std::array<float, 128> velocitySensitivity_ = unitVelocitySensitivity();
};

}  // namespace velto
