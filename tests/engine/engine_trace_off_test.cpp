// An empty VELTO_KERNEL_TRACE leaves tracing off: no file, no counting.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "engine_test_support.h"
#include "kernel_trace.h"

namespace velto::test {
namespace {

class EmptyTraceVariable : public ::testing::Environment {
public:
    EmptyTraceVariable() { setenv("VELTO_KERNEL_TRACE", "", 1); }
};

::testing::Environment* const traceEnvironment = ::testing::AddGlobalTestEnvironment(new EmptyTraceVariable);

std::set<std::string> workingDirectoryEntries() {
    std::set<std::string> names;
    if (DIR* dir = opendir(".")) {
        while (const dirent* entry = readdir(dir)) names.insert(entry->d_name);
        closedir(dir);
    }
    return names;
}

using EngineTraceOff = FakeKernelEngineTest;

TEST_F(EngineTraceOff, EmptyVariableCreatesNoFile) {
    const std::set<std::string> before = workingDirectoryEntries();
    KernelEngine engine(fakeKernelApi());
    ASSERT_TRUE(engine.setup(48000, 256));
    ASSERT_TRUE(engine.pushNoteOn(60, 0.5, 0, 0, 0));
    render(engine, 256);
    EXPECT_FALSE(kernelTraceEnabled());
    EXPECT_EQ(currentTraceBlock(), 0u);
    EXPECT_EQ(workingDirectoryEntries(), before);
}

}  // namespace
}  // namespace velto::test
