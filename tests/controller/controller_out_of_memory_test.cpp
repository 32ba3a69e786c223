// Creating the controller when the process is out of memory. This binary
// replaces the global allocation functions so that one allocation can be made
// to fail on demand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "controller/velto_controller.h"

namespace {

bool failNextAllocation = false;

}  // namespace

void* operator new(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace velto {
namespace {

TEST(ControllerCreate, NoMemoryGivesNoInstanceRatherThanAnException) {
    Steinberg::FUnknown* object = nullptr;
    failNextAllocation = true;
    EXPECT_NO_THROW(object = VeltoController::createInstance(nullptr));
    failNextAllocation = false;
    EXPECT_EQ(object, nullptr);

    object = VeltoController::createInstance(nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->release(), 0u);
}

}  // namespace
}  // namespace velto
