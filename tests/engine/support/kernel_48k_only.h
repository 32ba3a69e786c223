// The linked kernel behind a table whose create refuses every rate but
// 48000 Hz, so the engine must run it through its sample-rate adapter.
#pragma once

#include "kernel_api.h"

namespace velto::test {

const KernelApi& kernel48kOnlyApi();

}  // namespace velto::test
