// The host's block path allocates nothing, so that tests of a processor's audio
// path driven through it count only the processor's allocations.
#include "tools/host/plugin.h"

#include "alloc_counter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PluginProcess, BlockPathAllocatesNothing) {
    std::string error;
    auto plugin = velto::host::Plugin::load(VELTO_PROBE_BUNDLE, error);
    ASSERT_NE(plugin, nullptr) << error;
    ASSERT_TRUE(plugin->configure(48000.0, 128, error)) << error;

    std::vector<float> left(128), right(128);
    const velto::host::NoteEvent notes[] = {{0, true, 60, 0.8f}, {64, false, 60, 0.0f}};
    const velto::host::ParamPoint points[] = {{0, 0, 0.1}, {0, 100, 0.2}, {3, 5, 0.5}};
    plugin->componentHandler().performEdit(0, 0.4);

    velto::test::AllocationScope scope;
    EXPECT_EQ(plugin->process(128, notes, points, left.data(), right.data()), Steinberg::kResultOk);
    EXPECT_EQ(plugin->process(0, {}, points, nullptr, nullptr), Steinberg::kResultOk);
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
