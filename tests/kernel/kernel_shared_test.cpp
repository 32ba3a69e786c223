// The shared kernel library loads by its prefixed names and renders exactly
// what the statically linked kernel renders; its export list is checked by the
// kernel_shared_exports test.
#include <vector>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

std::vector<float> renderPhrase(const KernelApi& k) {
    EXPECT_EQ(k.runtimeInit(), 0);
    const auto h = static_cast<uint32_t>(k.create(128, 0, 2, 44100));
    EXPECT_EQ(h, 1u);
    float* data = nullptr;
    size_t count = 0;
    k.outputView(h, &data, &count);
    EXPECT_EQ(count, 256u);
    std::vector<float> out;
    for (int block = 0; block < 6; ++block) {
        EXPECT_EQ(k.pushEvent(h, VELTO_KERNEL_EVENT_NOTE_ON, 7, 60 + 2 * block, 0.9), 0);
        EXPECT_EQ(k.process(h, 128), 0);
        out.insert(out.end(), data, data + count);
    }
    EXPECT_EQ(k.destroy(h), 0);
    return out;
}

TEST(KernelSharedLibrary, LoadsEveryEntryPointAndRendersLikeTheStaticKernel) {
    std::string error;
    std::unique_ptr<KernelLibrary> library = KernelLibrary::open(VORADEZ_KERNEL_LIBRARY, error);
    ASSERT_TRUE(library) << error;
    const KernelApi& shared = library->api();
    EXPECT_EQ(shared.abiVersion(), 2);
    // Different process pointers show the loaded library uses its own code rather than resolving
    // to the statically linked kernel.
    EXPECT_NE(shared.process, staticKernelApi().process) << "the library has its own module tables";
    shared.collect();
    // The same phrase rendered by both must match sample for sample.
    EXPECT_EQ(renderPhrase(shared), renderPhrase(staticKernelApi()));
}

// Opening a missing library returns null instead of aborting, and the error text names the path.
TEST(KernelSharedLibrary, AMissingLibraryIsReportedNotFatal) {
    std::string error;
    EXPECT_FALSE(KernelLibrary::open("/nonexistent/libvoradez_kernel.so", error));
    EXPECT_NE(error.find("/nonexistent/libvoradez_kernel.so"), std::string::npos) << error;
}

}  // namespace
}  // namespace velto::kernel::test
