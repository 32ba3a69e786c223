// Renders one stretch of frames: every active voice advanced frame by frame, the
// sum scaled by the master level. No filter, limiter or clipper follows.
#include "kalimba_processor.h"
#include "kernel_math.h"
#include "render_path.h"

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
    if (state.modal.tablesDirty == 1) rebuildKalimbaTables(state);
    // The stretch lies within the first 128 frames and the stride within the
    // view, so both fit an int.
    const auto first = static_cast<int>(block.frameOffset);
    const int end = first + static_cast<int>(block.frameCount);
    float* left = block.output.data;
    float* right = block.output.data + static_cast<std::size_t>(block.channelStride);
    renderVoiceFrames(state, left, right, first, end);
    return true;
}

}  // namespace velto::kernel
