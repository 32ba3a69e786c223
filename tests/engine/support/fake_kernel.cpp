#include "fake_kernel.h"

#include <cmath>
#include <numbers>

namespace velto::test {

namespace {

FakeKernel state;
int runtimeInitCalls = 0;
int panicSinkCalls = 0;
velto_kernel_panic_sink installedSink = nullptr;
float emptyInput[1] = {0};

int32_t fakeRuntimeInit() {
    ++runtimeInitCalls;
    return 0;
}

void fakeSetPanicSink(velto_kernel_panic_sink sink, void*) {
    ++panicSinkCalls;
    installedSink = sink;
}

void fakeCollect() {}

double fakeAbiVersion() { return 2; }

bool accepts(double rate) {
    switch (state.ratePolicy) {
        case FakeRatePolicy::AcceptAll: return true;
        case FakeRatePolicy::Only48000: return rate == 48000.0;
        case FakeRatePolicy::RefuseAll: return false;
    }
    return false;
}

double fakeCreate(uint32_t, uint32_t, uint32_t, double rate) {
    state.createRates.push_back(rate);
    if (!accepts(rate)) return 0;
    state.createdRate = rate;
    state.renderedFrames = 0;
    state.handle += 1;
    return state.handle;
}

void fakeInputView(uint32_t, float** data, size_t* count) {
    *data = emptyInput;
    *count = 0;
}

void fakeOutputView(uint32_t, float** data, size_t* count) {
    *data = state.output;
    *count = state.outputViewCount;
}

double fakePushEvent(uint32_t, uint32_t kind, uint32_t frame, uint32_t a, double value) {
    state.pushed.push_back({kind, frame, a, value, state.renderedFrames + frame, state.processFrames.size()});
    if (kind == 1) return state.parameterStatus;
    return static_cast<int>(a) == state.refusedPitch ? 2 : 0;
}

float signalAt(std::uint64_t k, int channel) {
    if (state.signal == FakeSignal::Sine) {
        return static_cast<float>(
            std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(k) / state.createdRate));
    }
    const float ramp = static_cast<float>(k + 1);
    return channel == 0 ? ramp : -ramp;
}

double fakeProcess(uint32_t, uint32_t frames) {
    const std::size_t call = state.processFrames.size();
    state.processFrames.push_back(frames);
    if (call >= state.failingProcessCall) return 2;
    for (uint32_t i = 0; i < frames; ++i) {
        state.output[i] = signalAt(state.renderedFrames + i, 0);
        state.output[128 + i] = signalAt(state.renderedFrames + i, 1);
    }
    state.renderedFrames += frames;
    return 0;
}

double fakeReset(uint32_t) { return 0; }

double fakeDestroy(uint32_t handle) {
    state.destroyed.push_back(handle);
    return 0;
}

}  // namespace

std::vector<FakePushedEvent> FakeKernel::pushedOfKind(std::uint32_t kind) const {
    std::vector<FakePushedEvent> result;
    for (const FakePushedEvent& e : pushed) {
        if (e.kind == kind) result.push_back(e);
    }
    return result;
}

FakeKernel& resetFakeKernel() {
    state = FakeKernel{};
    return state;
}

FakeKernel& fakeKernel() { return state; }

const KernelApi& fakeKernelApi() {
    static const KernelApi api{fakeRuntimeInit, fakeSetPanicSink, fakeCollect,    fakeAbiVersion,
                               fakeCreate,      fakeInputView,    fakeOutputView, fakePushEvent,
                               fakeProcess,     fakeReset,        fakeDestroy};
    return api;
}

int fakeRuntimeInitCalls() { return runtimeInitCalls; }
int fakePanicSinkCalls() { return panicSinkCalls; }
velto_kernel_panic_sink fakeInstalledPanicSink() { return installedSink; }

}  // namespace velto::test
