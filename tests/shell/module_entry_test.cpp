// The module entry's reference counting, driven directly in this process.
#include "shell/module_entry.h"
#include "shell/plugin_classes.h"
#include "shell/sdk/module_init.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace velto {
Steinberg::FUnknown* createProcessorInstance(void*) { return nullptr; }
Steinberg::FUnknown* createControllerInstance(void*) { return nullptr; }
}  // namespace velto

namespace {

int initCalls = 0;
int termCalls = 0;
void* handleSeenByInit = nullptr;

// Registered initialisers and terminators run when the module is first entered and finally left;
// these record how often they ran and which handle was set during init.
const Steinberg::ModuleInitializer countInit([] {
    ++initCalls;
    handleSeenByInit = velto::getPlatformModuleHandle();
});
const Steinberg::ModuleTerminator countTerm([] { ++termCalls; });

// Resolves symlinks so both paths compare in canonical form; a path that cannot be resolved gives
// an empty string.
std::string realPath(const char* path) {
    char resolved[PATH_MAX];
    return realpath(path, resolved) != nullptr ? resolved : "";
}

TEST(ModuleEntry, CountsEntriesAndRunsInitAndDeinitOnceEach) {
    int token = 0;
    void* const handle = &token;

    ASSERT_TRUE(ModuleEntry(handle));
    EXPECT_EQ(initCalls, 1);
    EXPECT_EQ(handleSeenByInit, handle);
    EXPECT_EQ(velto::getPlatformModuleHandle(), handle);
    // The entry code is linked into this test executable, so the module path resolves to the
    // running executable.
    EXPECT_EQ(realPath(velto::getPlatformModulePath()), realPath("/proc/self/exe"));

    int otherToken = 0;
    ASSERT_TRUE(ModuleEntry(&otherToken));
    EXPECT_EQ(initCalls, 1) << "a second entry must not initialise again";
    EXPECT_EQ(velto::getPlatformModuleHandle(), handle) << "the first handle stays";

    ASSERT_TRUE(ModuleExit());
    EXPECT_EQ(termCalls, 0) << "one entry is still open";
    EXPECT_EQ(velto::getPlatformModuleHandle(), handle);

    ASSERT_TRUE(ModuleExit());
    EXPECT_EQ(termCalls, 1);
    EXPECT_EQ(velto::getPlatformModuleHandle(), nullptr);
    EXPECT_STREQ(velto::getPlatformModulePath(), "");

    EXPECT_FALSE(ModuleExit()) << "an exit without an entry";
    EXPECT_EQ(termCalls, 1);

    // Entering again after a full exit initialises afresh.
    ASSERT_TRUE(ModuleEntry(handle));
    EXPECT_EQ(initCalls, 2);
    ASSERT_TRUE(ModuleExit());
    EXPECT_EQ(termCalls, 2);
}

// Expects the previous test to have left every entry closed: a null handle answers true but is
// neither counted nor initialised, so the exit that follows finds no open entry.
TEST(ModuleEntry, NullHandleIsIgnoredButAnswersTrue) {
    const int initBefore = initCalls;
    EXPECT_TRUE(ModuleEntry(nullptr));
    EXPECT_EQ(initCalls, initBefore);
    EXPECT_EQ(velto::getPlatformModuleHandle(), nullptr);
    EXPECT_FALSE(ModuleExit()) << "the null entry was not counted";
}

}  // namespace
