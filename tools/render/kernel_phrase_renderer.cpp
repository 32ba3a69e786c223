#include "kernel_phrase_renderer.h"

#include <algorithm>
#include <cstdint>

namespace velto::render {
namespace {

constexpr uint32_t BLOCK = VELTO_KERNEL_MAX_FRAMES;

RenderResult failure(std::string message) { return RenderResult{false, std::move(message), {}}; }

// Queues the events that fall inside [start, start + frames) at their offsets.
bool queueBlockEvents(const KernelApi& kernel, uint32_t handle, const Phrase& phrase, size_t& next, int64_t start,
                      uint32_t frames, std::string& error) {
  for (; next < phrase.events.size() && phrase.events[next].frame < start + frames; ++next) {
    const PhraseEvent& e = phrase.events[next];
    const uint32_t kind = e.noteOn ? VELTO_KERNEL_EVENT_NOTE_ON : VELTO_KERNEL_EVENT_NOTE_OFF;
    const double status = kernel.pushEvent(handle, kind, static_cast<uint32_t>(e.frame - start), e.note, e.velocity);
    if (status != VELTO_KERNEL_STATUS_OK) {
      error = "the kernel refused a phrase event (status " + std::to_string(static_cast<int>(status)) + ")";
      return false;
    }
  }
  return true;
}

} // namespace

RenderResult renderThroughKernel(const KernelApi& kernel, const Phrase& phrase) {
  if (kernel.runtimeInit() != 0) return failure("the kernel failed to initialise");
  const double created = kernel.create(BLOCK, 0, VELTO_KERNEL_OUT_CHANNELS, phrase.sampleRate);
  if (created == 0) return failure("the kernel refused to create an instance");
  const auto handle = static_cast<uint32_t>(created);
  float* planes = nullptr;
  size_t count = 0;
  kernel.outputView(handle, &planes, &count);
  if (count < VELTO_KERNEL_OUTPUT_REGION) return failure("the kernel exposed no output region");

  RenderResult result{true, {}, {}};
  result.interleaved.reserve(static_cast<size_t>(phrase.frames) * 2);
  size_t next = 0;
  for (int64_t start = 0; start < phrase.frames; start += BLOCK) {
    const auto frames = static_cast<uint32_t>(std::min<int64_t>(BLOCK, phrase.frames - start));
    if (!queueBlockEvents(kernel, handle, phrase, next, start, frames, result.error)) return failure(result.error);
    if (kernel.process(handle, frames) != VELTO_KERNEL_STATUS_OK) return failure("the kernel failed to render a block");
    for (uint32_t f = 0; f < frames; ++f) {
      result.interleaved.push_back(planes[f]);
      result.interleaved.push_back(planes[VELTO_KERNEL_MAX_FRAMES + f]);
    }
  }
  kernel.destroy(handle);
  return result;
}

} // namespace velto::render
