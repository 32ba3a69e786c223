// A recording stand-in for the kernel module: every entry point is a static
// function that records its call into one process-wide FakeKernel, and the
// fake's answers (accepted rates, statuses, view sizes, rendered signal) are set
// by the test. It holds one instance at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel_api.h"

namespace velto::test {

struct FakePushedEvent {
    std::uint32_t kind;
    std::uint32_t frame;  // frame inside the sub-block
    std::uint32_t a;
    double value;
    std::uint64_t kernelFrame;  // frames rendered before it plus frame
    std::size_t processCall;    // index of the process call it precedes
};

enum class FakeRatePolicy { AcceptAll, Only48000, RefuseAll };

// What process writes into the two output planes, per absolute kernel frame k.
enum class FakeSignal {
    Ramp,  // left k + 1, right -(k + 1)
    Sine,  // both sin(2 pi 1000 k / rate)
};

struct FakeKernel {
    // Answers.
    FakeRatePolicy ratePolicy = FakeRatePolicy::AcceptAll;
    FakeSignal signal = FakeSignal::Ramp;
    int refusedPitch = -1;                      // push_event of a note with this pitch returns 2
    double parameterStatus = 0;                 // push_event of every parameter returns this
    std::size_t failingProcessCall = SIZE_MAX;  // this process call and all later ones return 2
    std::size_t outputViewCount = 256;

    // Records.
    std::vector<double> createRates;
    double createdRate = 0;
    std::uint32_t handle = 0;
    std::vector<std::uint32_t> destroyed;
    std::vector<FakePushedEvent> pushed;
    std::vector<std::uint32_t> processFrames;
    std::uint64_t renderedFrames = 0;
    float output[256] = {};

    std::vector<FakePushedEvent> pushedOfKind(std::uint32_t kind) const;
};

// The fake's state, reset to the defaults above.
FakeKernel& resetFakeKernel();
FakeKernel& fakeKernel();
const KernelApi& fakeKernelApi();

// Calls of the fake's runtime_init and set_panic_sink over the whole process.
int fakeRuntimeInitCalls();
int fakePanicSinkCalls();
// The sink last installed through the fake's set_panic_sink.
velto_kernel_panic_sink fakeInstalledPanicSink();

}  // namespace velto::test
