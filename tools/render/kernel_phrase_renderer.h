// Renders a phrase through the synthesis kernel into interleaved stereo frames.
#pragma once

#include <string>
#include <vector>

#include "demo_phrase.h"
#include "kernel_api.h"

namespace velto::render {

struct RenderResult {
  bool ok;
  std::string error;
  std::vector<float> interleaved; // left, right, left, right, ...
};

RenderResult renderThroughKernel(const KernelApi& kernel, const Phrase& phrase);

} // namespace velto::render
