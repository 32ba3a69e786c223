// Rendering of host blocks at the host rate: events reach the kernel at their
// exact frames inside kernel sub-blocks of at most 128 frames.
#include <algorithm>
#include <cstring>

#include "kernel_engine.h"
#include "kernel_trace.h"

namespace velto {

namespace {

constexpr std::uint32_t kKernelNoteOn = 2;
constexpr std::uint32_t kKernelNoteOff = 3;
// The status of an event kind the kernel is not given.
constexpr double kNotSent = -1.0;

}  // namespace

void KernelEngine::clearOutputs(float* const* outputs, int channels, int frames) {
    if (outputs == nullptr || channels <= 0 || frames <= 0) return;
    for (int c = 0; c < channels; ++c) {
        if (outputs[c] != nullptr) std::fill(outputs[c], outputs[c] + frames, 0.0f);
    }
}

void KernelEngine::renderChannel(const float* source, float* destination, int frames) {
    if (source == destination || frames <= 0) return;
    std::memcpy(destination, source, static_cast<std::size_t>(frames) * sizeof(float));
}

void KernelEngine::processBlock(const float* const* inputs, int inputChannels, const float* const*, int,
                                float* const* outputs, int outputChannels, int frames) {
    processBlock(inputs, inputChannels, outputs, outputChannels, frames);
}

void KernelEngine::processBlock(const float* const* inputs, int inputChannels, float* const* outputs,
                                int outputChannels, int frames) {
    if (!ready_) {
        failBlock(outputs, outputChannels, frames, DiagnosticCode::kProcessFailed, DiagnosticSeverity::kFatal);
        return;
    }
    blockFailed_ = false;
    if (frames <= 0) {
        flushParameterEvents();
        return;
    }
    if (!kernelBlockUsable(outputs, outputChannels, frames)) {
        failBlock(outputs, outputChannels, frames, DiagnosticCode::kProcessFailed, DiagnosticSeverity::kError);
        return;
    }
    if (rateConverted_ && hostRate_ != 48000.0) {
        processRateConverted(inputs, inputChannels, outputs, outputChannels, frames);
        return;
    }
    processDirect(outputs, outputChannels, frames);
}

bool KernelEngine::kernelBlockUsable(float* const* outputs, int outputChannels, int frames) const {
    return outputs != nullptr && outputChannels >= 1 && frames <= maxBlockFrames_ && handle_ != 0 &&
           outputView_ != nullptr && outputViewCount_ >= 2 * static_cast<std::size_t>(kKernelBlockFrames);
}

// The whole block is silence, the queue is emptied and the failure recorded.
void KernelEngine::failBlock(float* const* outputs, int outputChannels, int frames, DiagnosticCode code,
                             DiagnosticSeverity severity) {
    clearOutputs(outputs, outputChannels, frames);
    events_.clear();
    blockFailed_ = true;
    recordBlockFailure(code, severity);
}

void KernelEngine::recordBlockFailure(DiagnosticCode code, DiagnosticSeverity severity) {
    recordRealtimeDiagnostic(static_cast<unsigned>(code), static_cast<std::uint8_t>(severity),
                             static_cast<std::uint8_t>(DiagnosticPhase::kProcess));
}

// A block without frames only moves queued parameter values into the shadow
// (later changes win); the kernel is not called.
void KernelEngine::flushParameterEvents() {
    events_.sortByFrame();
    for (int i = 0; i < events_.size(); ++i) {
        const EngineEvent& e = events_[i];
        if (e.kind == kEngineEventParameter && e.id < kParamCount)
            shadow_[e.id].store(e.value, std::memory_order_relaxed);
    }
    events_.clear();
}

void KernelEngine::processDirect(float* const* outputs, int outputChannels, int frames) {
    events_.sortByFrame();
    bool explicitAtStart[kParamCount];
    markExplicitAtStart(explicitAtStart);
    const bool tracing = kernelTraceEnabled();
    unsigned long long block = 0;
    for (int start = 0; start < frames; start += kKernelBlockFrames) {
        const int length = std::min(frames - start, kKernelBlockFrames);
        if (tracing) {
            if (start == 0) block = nextTraceBlock();
            traceBlock(this, block, start, length, frames, events_.size());
        }
        publishDirtyProductParameters(explicitAtStart);
        deliverDirectEvents(start, length, block);
        if (tracing) flushTrace();
        const double status = kernel_.process(handle_, static_cast<std::uint32_t>(length));
        if (status == 0) {
            copyKernelOutput(outputs, outputChannels, start, length);
        } else {
            // This sub-block is lost; the following ones are still rendered.
            blockFailed_ = true;
            recordBlockFailure(DiagnosticCode::kProcessFailed, DiagnosticSeverity::kError);
            for (int c = 0; c < outputChannels; ++c) {
                if (outputs[c] != nullptr) std::fill(outputs[c] + start, outputs[c] + start + length, 0.0f);
            }
        }
    }
    // Events before the block or at or beyond its end were never delivered.
    events_.clear();
}

void KernelEngine::deliverDirectEvents(int start, int length, unsigned long long block) {
    for (int i = 0; i < events_.size(); ++i) {
        const EngineEvent& e = events_[i];
        if (e.frame < start || e.frame >= start + length) continue;
        const unsigned frame = static_cast<unsigned>(e.frame - start);
        if (e.kind == kEngineEventParameter) {
            shadow_[e.id].store(e.value, std::memory_order_relaxed);
            pushProductParameter(e.id, frame, e.value, "queue");
            continue;
        }
        const double status = deliverNoteEvent(e, frame);
        if (kernelTraceEnabled()) {
            const int kind = e.kind == kEngineEventNoteOn ? 2 : (e.kind == kEngineEventNoteOff ? 3 : 0);
            traceEvent(this, block, frame, kind, static_cast<unsigned>(e.pitch), e.value, "queue", status);
        }
        // A refused event is reported and the block goes on; a NaN status counts as
        // refused.
        if (status != 0 && status != kNotSent) {
            recordBlockFailure(DiagnosticCode::kEventRejected, DiagnosticSeverity::kError);
        }
    }
}

// Sends a note event; other kinds are not given to the kernel.
double KernelEngine::deliverNoteEvent(const EngineEvent& event, unsigned frame) {
    const std::uint32_t pitch = static_cast<std::uint32_t>(event.pitch);
    switch (event.kind) {
        case kEngineEventNoteOn: return kernel_.pushEvent(handle_, kKernelNoteOn, frame, pitch, event.value);
        case kEngineEventNoteOff: return kernel_.pushEvent(handle_, kKernelNoteOff, frame, pitch, 0.0);
        default: return kNotSent;
    }
}

// Output channel 0 takes kernel channel 0, channel 1 kernel channel 1, and every
// further channel the left one again.
void KernelEngine::copyKernelOutput(float* const* outputs, int outputChannels, int start, int length) const {
    for (int c = 0; c < outputChannels; ++c) {
        if (outputs[c] == nullptr) continue;
        const float* plane = outputView_ + (c == 1 ? kKernelBlockFrames : 0);
        renderChannel(plane, outputs[c] + start, length);
    }
}

}  // namespace velto
