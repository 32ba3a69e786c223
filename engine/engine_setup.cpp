// Engine construction, setup of the host format and the kernel instance.
#include <cmath>
#include <cstdio>

#include "kernel_engine.h"
#include "kernel_runtime.h"
#include "kernel_trace.h"

namespace velto {

namespace {

constexpr std::uint32_t kKernelInputChannels = 0;
constexpr std::uint32_t kKernelOutputChannels = 2;
constexpr std::uint64_t kMaxFifoFrames = 1048576;
constexpr std::size_t kHistoryReserveBytes = 4096 * 13;
// Two planes of 128 frames.
constexpr std::size_t kMinimumOutputView = 2 * KernelEngine::kKernelBlockFrames;

// Handles are whole numbers from 1 to 2^32 - 1; anything else means no instance.
std::uint32_t handleFromKernel(double value) {
    if (!(value >= 1.0 && value <= 4294967295.0) || value != std::floor(value)) return 0;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

KernelEngine::KernelEngine(const KernelApi& kernel) : kernel_(kernel) {
    for (std::size_t i = 0; i < kParamCount; ++i) {
        shadow_[i].store(VELTO_PARAMS[i].defaultPlain, std::memory_order_relaxed);
        published_[i] = VELTO_PARAMS[i].defaultPlain;
    }
}

KernelEngine::~KernelEngine() { destroyKernelInstance(); }

bool KernelEngine::kernelTrapped() { return kernelRuntimeTrapped(); }

int KernelEngine::latencySamples() const {
    if (!rateConverted_ || hostRate_ == 48000.0) return 0;
    return static_cast<int>(hostRate_ * 20.0 / 48000.0 + 16.0 + 0.999999);
}

bool KernelEngine::setup(double sampleRate, int maxBlockFrames) {
    ready_ = false;
    blockFailed_ = false;
    if (!acceptFormat(sampleRate, maxBlockFrames)) {
        rejectFormat(sampleRate, maxBlockFrames);
        return false;
    }

    const std::uint64_t capacity = adapterFifoCapacity(rate_, maxBlockFrames_);
    if (capacity > kMaxFifoFrames) {
        recordSetupFailure(DiagnosticCode::kInvalidConfiguration, DiagnosticSeverity::kError,
                           "host rate requires unsupported SRC FIFO capacity");
        return false;
    }
    adapter_.configure(rate_, capacity);
    adapterFailed_ = false;
    rateConverted_ = false;
    events_.clear();
    history_.clear();
    history_.reserve(kHistoryReserveBytes);
    historyFramePosition_ = 0;
    republishPending_.store(true, std::memory_order_release);

    ensureKernelRuntime(kernel_);
    createKernelInstance();
    if (handle_ == 0) {
        recordSetupFailure(DiagnosticCode::kKernelCreateFailed, DiagnosticSeverity::kFatal,
                           "product kernel instance creation failed");
        return failSetup();
    }
    for (std::size_t i = 0; i < kParamCount; ++i) published_[i] = VELTO_PARAMS[i].defaultPlain;
    fetchKernelViews();
    ready_ = inputView_ != nullptr && outputView_ != nullptr && outputViewCount_ >= kMinimumOutputView;
    return ready_ || failSetup();
}

// Checks the rate and block size and, when both are acceptable, stores them.
// A rejected format leaves the stored ones as they were.
bool KernelEngine::acceptFormat(double sampleRate, int maxBlockFrames) {
    RateFraction rate;
    if (!reduceHostRate(sampleRate, rate)) return false;
    if (maxBlockFrames < 1 || maxBlockFrames > kMaxHostBlockFrames) return false;
    rate_ = rate;
    hostRate_ = rate.value();
    maxBlockFrames_ = maxBlockFrames;
    return true;
}

void KernelEngine::rejectFormat(double sampleRate, int maxBlockFrames) {
    recordSetupFailure(DiagnosticCode::kInvalidConfiguration, DiagnosticSeverity::kError,
                       "host processing configuration is invalid");
    std::fprintf(stderr, "velto-plugin-shell: rejected host format (sampleRate=%.9g, maxBlockFrames=%d)\n", sampleRate,
                 maxBlockFrames);
    if (maxBlockFrames > kMaxHostBlockFrames) {
        std::fprintf(
            stderr,
            "velto-plugin-shell: maxBlockFrames exceeds the %d-frame ceiling; render long fixtures as a LOOP of "
            "<=%d-frame blocks rather than declaring the whole fixture as one block\n",
            kMaxHostBlockFrames, kMaxHostBlockFrames);
    }
}

bool KernelEngine::failSetup() {
    recordSetupFailure(DiagnosticCode::kEngineUnavailable, DiagnosticSeverity::kFatal,
                       "kernel runtime is unavailable after setup");
    std::fprintf(stderr, "velto-plugin-shell: kernel setup failed at %.9g Hz\n", hostRate_);
    return false;
}

// A fresh instance at the host rate; a kernel that refuses that rate runs at
// 48000 Hz behind the adapter instead.
void KernelEngine::createKernelInstance() {
    destroyKernelInstance();
    double kernelRate = hostRate_;
    handle_ =
        handleFromKernel(kernel_.create(kKernelBlockFrames, kKernelInputChannels, kKernelOutputChannels, kernelRate));
    if (handle_ == 0) {
        kernelRate = static_cast<double>(kKernelRate);
        handle_ = handleFromKernel(
            kernel_.create(kKernelBlockFrames, kKernelInputChannels, kKernelOutputChannels, kernelRate));
        rateConverted_ = handle_ != 0 && hostRate_ != kernelRate;
    }
    if (kernelTraceEnabled()) traceSetup(this, hostRate_, kernelRate, handle_);
}

void KernelEngine::destroyKernelInstance() {
    if (handle_ != 0) kernel_.destroy(handle_);
    handle_ = 0;
    inputView_ = outputView_ = nullptr;
    inputViewCount_ = outputViewCount_ = 0;
}

void KernelEngine::fetchKernelViews() {
    kernel_.inputView(handle_, &inputView_, &inputViewCount_);
    kernel_.outputView(handle_, &outputView_, &outputViewCount_);
}

void KernelEngine::recordSetupFailure(DiagnosticCode code, DiagnosticSeverity severity, const char* message) {
    recordDiagnostic(static_cast<unsigned>(code), static_cast<std::uint8_t>(severity),
                     static_cast<std::uint8_t>(DiagnosticPhase::kConfigure), message, nullptr);
}

}  // namespace velto
