// Renders one stretch of frames: every active voice advanced frame by frame, the
// sum scaled by the master level. No filter, limiter or clipper follows.
#include "kalimba_processor.h"
#include "kernel_math.h"

namespace velto::kernel {
namespace {

bool isValidBlock(const KernelState& state, const BlockRecord& block) {
    if (!state.prepared) return false;
    if (block.inputChannels != 0 || block.outputChannels != 2) return false;
    if (!isWholeNumber(block.channelStride) || block.channelStride < 1) return false;
    if (!isWholeNumber(block.frameOffset) || block.frameOffset < 0) return false;
    if (!isWholeNumber(block.frameCount) || block.frameCount < 0) return false;
    if (block.frameCount > KALIMBA_MAX_FRAMES || block.frameOffset + block.frameCount > KALIMBA_MAX_FRAMES)
        return false;
    if (block.frameOffset + block.frameCount > block.channelStride) return false;
    return block.output.data != nullptr && static_cast<double>(block.output.count) >= 2 * block.channelStride;
}

}  // namespace

bool process(KernelState& state, const BlockRecord& block) {
    if (!isValidBlock(state, block)) return false;
    ModalStruckState& m = state.modal;
    if (m.tablesDirty == 1) rebuildKalimbaTables(state);

    const auto stride = static_cast<std::size_t>(block.channelStride);
    const auto first = static_cast<std::size_t>(block.frameOffset);
    const std::size_t end = first + static_cast<std::size_t>(block.frameCount);
    float* left = block.output.data;
    float* right = block.output.data + stride;
    for (std::size_t f = first; f < end; ++f) {
        state.mix[0] = 0;
        state.mix[1] = 0;
        const int limit = m.voiceLimit;
        for (int v = 0; v < MODAL_STRUCK_MAX_VOICES && v < limit; ++v) {
            if (m.voiceActive[v] != 1) continue;
            const StereoSample s = advanceModalStruckVoice(m, v);
            state.mix[0] = state.mix[0] + s.left;
            state.mix[1] = state.mix[1] + s.right;
        }
        const double master = m.params[MODAL_STRUCK_PARAM_MASTER];
        left[f] = static_cast<float>(master * state.mix[0]);
        right[f] = static_cast<float>(master * state.mix[1]);
    }
    return true;
}

}  // namespace velto::kernel
