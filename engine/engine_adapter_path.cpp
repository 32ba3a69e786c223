// Rendering of host blocks through the sample-rate adapter, for a kernel that
// runs at 48000 Hz while the host runs at another rate. Events keep their host
// time and reach the kernel at the matching kernel frame, possibly in a later
// call than the one that queued them.
#include <algorithm>

#include "kernel_engine.h"

namespace velto {

void KernelEngine::resetRateAdapterState() {
    adapter_.reset();
    adapterFailed_ = false;
}

void KernelEngine::processRateConverted(const float* const* inputs, int inputChannels, float* const* outputs,
                                        int outputChannels, int frames) {
    if (!adapterFailed_) {
        if (processHandleV2RateConverted(inputs, inputChannels, outputs, outputChannels, frames)) return;
        // The adapter's clocks can no longer be trusted: silence until the next setup.
        resetRateAdapterState();
        adapterFailed_ = true;
    }
    failBlock(outputs, outputChannels, frames, DiagnosticCode::kRateAdapterInitFailed, DiagnosticSeverity::kError);
}

bool KernelEngine::processHandleV2RateConverted(const float* const* inputs, int inputChannels, float* const* outputs,
                                                int outputChannels, int frames) {
    if (frames < 1 || outputChannels < 1 || outputs == nullptr || frames > maxBlockFrames_ || handle_ == 0 ||
        inputView_ == nullptr || outputView_ == nullptr) {
        return false;
    }
    events_.stampHostTimes(adapter_.hostInputPosition());
    events_.sortByHostTime();
    adapter_.trimInput();
    adapter_.trimOutput();
    if (!adapter_.appendInput(inputs, inputChannels, frames)) return false;
    const std::uint64_t kernelFrames = adapter_.produceKernelInput();

    bool explicitAtStart[kParamCount];
    markExplicitAtKernelStart(explicitAtStart);
    bool failed = false;
    for (std::uint64_t done = 0; done < kernelFrames;) {
        const std::uint64_t length = std::min<std::uint64_t>(kernelFrames - done, kKernelBlockFrames);
        publishDirtyProductParameters(explicitAtStart);
        deliverAdapterEvents(adapter_.kernelRenderedPosition(), length);
        const double status = kernel_.process(handle_, static_cast<std::uint32_t>(length));
        if (status == 0) {
            if (!adapter_.appendKernelOutput(outputView_, outputView_ + kKernelBlockFrames, length)) return false;
        } else {
            // The frames are missing from the output; later sub-blocks still render
            // so the kernel clock stays in step, and the call reports the failure.
            adapter_.skipKernelOutput(length);
            failed = true;
        }
        done += length;
    }
    if (failed) return false;

    adapter_.renderOutput(outputs, outputChannels, frames);
    adapter_.trimOutput();
    events_.removeDelivered();
    return true;
}

// Parameter changes at the very first kernel frame of the stream.
void KernelEngine::markExplicitAtKernelStart(bool (&explicitAtStart)[kParamCount]) const {
    std::fill(std::begin(explicitAtStart), std::end(explicitAtStart), false);
    for (int i = 0; i < events_.size(); ++i) {
        const EngineEvent& e = events_[i];
        if (e.kind == kEngineEventParameter && e.id < kParamCount && adapter_.kernelFrameAt(e.hostTime) == 0) {
            explicitAtStart[e.id] = true;
        }
    }
}

// Delivers, in queue order, every waiting event whose kernel time falls in the
// sub-block [start, start + length); an event whose time has already passed
// goes at the sub-block's first frame.
void KernelEngine::deliverAdapterEvents(std::uint64_t start, std::uint64_t length) {
    for (int i = 0; i < events_.size(); ++i) {
        EngineEvent& e = events_[i];
        if (e.delivered) continue;
        const std::uint64_t at = std::max(adapter_.kernelFrameAt(e.hostTime), start);
        if (at >= start + length) continue;
        const std::uint32_t frame = static_cast<std::uint32_t>(at - start);
        if (e.kind == kEngineEventParameter) {
            shadow_[e.id].store(e.value, std::memory_order_relaxed);
            pushProductParameter(e.id, frame, e.value, "queue");
        } else {
            // Note statuses are not examined on this path.
            deliverNoteEvent(e, frame);
        }
        e.delivered = true;
    }
}

}  // namespace velto
