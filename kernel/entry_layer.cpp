// The C entry layer: instance slots and handles, the per-instance event queue,
// the buffer views, and the scheduling of queued events inside a block.
//
// Threads: every mutable byte an instance touches while rendering (its queue,
// block record, output region and processor state) lives in its own slot, and
// the only data shared between slots is constant. So plug-in instances that
// render on different audio threads never wait on one another, and push_event,
// process and reset take no lock. Creating, destroying and re-initialising
// instances happens on the main thread and scans or rewrites every slot's
// occupancy, so those three calls serialise on one mutex. A slot's `active`
// flag and generation are atomics because a handle check on an audio thread
// may read them while the main thread creates or destroys another instance.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

#include "fp_mode.h"
#include "kalimba_processor.h"
#include "kernel_module.h"
#include "panic.h"

namespace velto::kernel {
namespace {

constexpr uint32_t MAX_INSTANCES = VELTO_KERNEL_MAX_INSTANCES;
constexpr uint32_t MAX_FRAMES = VELTO_KERNEL_MAX_FRAMES;
constexpr uint32_t OUT_CHANNELS = VELTO_KERNEL_OUT_CHANNELS;
constexpr uint32_t MAX_EVENTS = VELTO_KERNEL_MAX_EVENTS;
constexpr uint32_t OUTPUT_REGION = OUT_CHANNELS * MAX_FRAMES;
constexpr uint32_t EVENT_PARAMETER = VELTO_KERNEL_EVENT_PARAMETER;
constexpr uint32_t EVENT_NOTE_ON = VELTO_KERNEL_EVENT_NOTE_ON;
constexpr uint32_t EVENT_NOTE_OFF = VELTO_KERNEL_EVENT_NOTE_OFF;
constexpr uint32_t EVENT_CONTROL_CHANGE = VELTO_KERNEL_EVENT_CONTROL_CHANGE;
constexpr uint32_t MAX_NOTE = 127;

constexpr double STATUS_OK = VELTO_KERNEL_STATUS_OK;
constexpr double STATUS_NO_INSTANCE = VELTO_KERNEL_STATUS_NO_INSTANCE;
constexpr double STATUS_MALFORMED = VELTO_KERNEL_STATUS_MALFORMED;
constexpr double STATUS_REFUSED = VELTO_KERNEL_STATUS_REFUSED;
constexpr double STATUS_OUT_OF_ORDER = VELTO_KERNEL_STATUS_OUT_OF_ORDER;

// One instance slot. Aligned to cache lines so two instances rendering on
// different cores never share a line.
struct alignas(64) InstanceSlot {
    std::atomic<uint8_t> active{0};
    std::atomic<uint32_t> generation{0};
    uint32_t maximumBlockSize = 0;
    uint32_t eventCount = 0;
    uint32_t eventFrames[MAX_EVENTS] = {};
    uint32_t eventKinds[MAX_EVENTS] = {};
    uint32_t eventParameters[MAX_EVENTS] = {};
    int32_t eventA[MAX_EVENTS] = {};
    float eventValues[MAX_EVENTS] = {};
    BlockRecord block{};
    std::unique_ptr<KernelState> state;
    alignas(64) float output[OUTPUT_REGION] = {};
};

// The module-wide tables live for the whole process; runtime_init empties them.
InstanceSlot slots[MAX_INSTANCES];
std::atomic<bool> initialised{false};
std::mutex slotMutex;
// The shared empty buffer: a valid, non-null pointer with length 0.
float emptyStorage[1] = {0};
const FloatView emptyView{emptyStorage, 0};

constexpr int NO_SLOT = -1;

int slotFor(uint32_t handle) {
    if (handle < 1) return NO_SLOT;
    const uint32_t h = handle - 1;
    const uint32_t s = h % MAX_INSTANCES;
    if (slots[s].active.load(std::memory_order_acquire) == 0) return NO_SLOT;
    return (h / MAX_INSTANCES + 1 == slots[s].generation.load(std::memory_order_relaxed)) ? static_cast<int>(s)
                                                                                          : NO_SLOT;
}

bool applyDefaults(KernelState& state) {
    for (int slot = 0; slot < PARAMETER_COUNT; ++slot) {
        if (!applyParameter(state, slot, PARAMETER_DEFAULTS[slot])) return false;
    }
    return true;
}

void clearOutput(InstanceSlot& slot) { std::fill(std::begin(slot.output), std::end(slot.output), 0.0f); }

void clearSlot(InstanceSlot& slot) {
    slot.active.store(0, std::memory_order_release);
    slot.generation.store(0, std::memory_order_relaxed);
    slot.maximumBlockSize = 0;
    slot.eventCount = 0;
    slot.block = BlockRecord{};
    slot.state.reset();
    clearOutput(slot);
}

bool isAcceptedConfiguration(uint32_t maxFrames, uint32_t inputChannels, uint32_t outputChannels, double sampleRate) {
    return sampleRate > 0 && std::isfinite(sampleRate) && maxFrames != 0 && maxFrames <= MAX_FRAMES &&
           inputChannels == 0 && outputChannels == OUT_CHANNELS;
}

int lowestFreeSlot() {
    for (uint32_t s = 0; s < MAX_INSTANCES; ++s) {
        if (slots[s].active.load(std::memory_order_relaxed) == 0) return static_cast<int>(s);
    }
    return NO_SLOT;
}

// Generation counters wrap as 32-bit values but skip 0.
uint32_t nextGeneration(InstanceSlot& slot) {
    uint32_t generation = slot.generation.load(std::memory_order_relaxed) + 1;
    if (generation == 0) generation = 1;
    slot.generation.store(generation, std::memory_order_relaxed);
    return generation;
}

double createInSlot(int s, uint32_t maxFrames, double sampleRate) {
    InstanceSlot& slot = slots[s];
    const uint32_t generation = nextGeneration(slot);
    std::unique_ptr<KernelState> state = processor.createState();
    if (!state) kernelPanic(OUT_OF_MEMORY_MESSAGE, FaultLocation::OutOfMemory);
    const PrepareRecord record{0, static_cast<double>(maxFrames), OUT_CHANNELS,
                               static_cast<double>(static_cast<float>(sampleRate))};
    if (!processor.prepare(*state, record)) return 0;

    slot.state = std::move(state);
    slot.maximumBlockSize = maxFrames;
    slot.eventCount = 0;
    slot.block = BlockRecord{MAX_FRAMES, 0, 0, emptyView, 0, FloatView{slot.output, OUTPUT_REGION}, OUT_CHANNELS};
    if (!applyDefaults(*slot.state)) {
        slot.maximumBlockSize = 0;
        return 0;
    }
    clearOutput(slot);
    slot.active.store(1, std::memory_order_release);
    return static_cast<double>(s) + MAX_INSTANCES * (static_cast<double>(generation) - 1) + 1;
}

double checkEventForKind(uint32_t kind, uint32_t a, double value) {
    switch (kind) {
        case EVENT_PARAMETER: return (a < static_cast<uint32_t>(PARAMETER_COUNT)) ? STATUS_OK : STATUS_MALFORMED;
        case EVENT_NOTE_ON:
            if (a > MAX_NOTE) return STATUS_MALFORMED;
            return ((value >= 0 && value <= 1) || (value >= 2 && value <= 3)) ? STATUS_OK : STATUS_MALFORMED;
        case EVENT_NOTE_OFF: return (a <= MAX_NOTE && value == 0) ? STATUS_OK : STATUS_MALFORMED;
        case EVENT_CONTROL_CHANGE: return (a <= MAX_NOTE && value >= 0 && value <= 1) ? STATUS_OK : STATUS_MALFORMED;
        default: return STATUS_MALFORMED;
    }
}

// The queue stores values as floats. A finite double beyond the float range
// would be queued as an infinity that the processor refuses, failing this and
// every later block (a failed block keeps its events), so it counts as not
// finite.
bool fitsQueuedValue(double value) { return std::fabs(value) <= std::numeric_limits<float>::max(); }

bool renderStretch(InstanceSlot& slot, uint32_t offset, uint32_t count) {
    slot.block.frameOffset = offset;
    slot.block.frameCount = count;
    return processor.process(*slot.state, slot.block);
}

// Applies the events queued at one frame, starting at position `first`:
// parameter changes first, then every other event, each pass in queue order.
bool applyEventGroup(InstanceSlot& slot, uint32_t first, uint32_t end) {
    const uint32_t frame = slot.eventFrames[first];
    uint32_t last = first;
    while (last < end && slot.eventFrames[last] == frame) ++last;
    for (uint32_t p = first; p < last; ++p) {
        if (slot.eventKinds[p] == EVENT_PARAMETER &&
            !applyParameter(*slot.state, static_cast<int>(slot.eventParameters[p]), slot.eventValues[p])) {
            return false;
        }
    }
    for (uint32_t p = first; p < last; ++p) {
        if (slot.eventKinds[p] != EVENT_PARAMETER &&
            !processor.handleEvent(*slot.state, slot.eventKinds[p], slot.eventA[p], slot.eventValues[p])) {
            return false;
        }
    }
    return true;
}

// Renders the block in stretches cut at event frames, so every event acts at
// its own frame. Events at or beyond `frames` are dropped with the queue.
bool renderBlock(InstanceSlot& slot, uint32_t frames) {
    const uint32_t count = std::min(slot.eventCount, MAX_EVENTS);
    uint32_t done = 0;
    for (uint32_t p = 0; p < count; ++p) {
        const uint32_t g = slot.eventFrames[p];
        if (g >= frames) break;
        if (done < g) {
            if (!renderStretch(slot, done, g - done)) return false;
            done = g;
        }
        if (p > 0 && slot.eventFrames[p - 1] == g) continue;
        if (!applyEventGroup(slot, p, count)) return false;
    }
    return done >= frames || renderStretch(slot, done, frames - done);
}

}  // namespace
}  // namespace velto::kernel

using namespace velto::kernel;

extern "C" {

int32_t VELTO_KERNEL_FN(runtime_init)(void) {
    std::lock_guard<std::mutex> lock(slotMutex);
    for (InstanceSlot& slot : slots) clearSlot(slot);
    initialised.store(true, std::memory_order_release);
    return 0;
}

void VELTO_KERNEL_FN(set_panic_sink)(velto_kernel_panic_sink sink, void* context) { setPanicSink(sink, context); }

// The kernel holds no view handles and creates no objects after create, so
// there is nothing to reclaim.
void VELTO_KERNEL_FN(collect)(void) {}

double VELTO_KERNEL_FN(abi_version)(void) { return VELTO_KERNEL_ABI_VERSION; }

double VELTO_KERNEL_FN(create)(uint32_t maxFrames, uint32_t inputChannels, uint32_t outputChannels, double sampleRate) {
    if (!isAcceptedConfiguration(maxFrames, inputChannels, outputChannels, sampleRate)) return 0;
    std::lock_guard<std::mutex> lock(slotMutex);
    if (!initialised.load(std::memory_order_acquire)) return 0;
    const int s = lowestFreeSlot();
    if (s == NO_SLOT) return 0;
    return createInSlot(s, maxFrames, sampleRate);
}

void VELTO_KERNEL_FN(input_view)(uint32_t handle, float** data, size_t* count) {
    (void)slotFor(handle);
    if (data) *data = emptyView.data;
    if (count) *count = emptyView.count;
}

void VELTO_KERNEL_FN(output_view)(uint32_t handle, float** data, size_t* count) {
    const int s = slotFor(handle);
    const FloatView view = (s == NO_SLOT) ? emptyView : FloatView{slots[s].output, OUTPUT_REGION};
    if (data) *data = view.data;
    if (count) *count = view.count;
}

double VELTO_KERNEL_FN(push_event)(uint32_t handle, uint32_t kind, uint32_t frame, uint32_t a, double value) {
    const int s = slotFor(handle);
    if (s == NO_SLOT) return STATUS_NO_INSTANCE;
    InstanceSlot& slot = slots[s];
    if (frame >= slot.maximumBlockSize) return STATUS_NO_INSTANCE;
    const double kindStatus = checkEventForKind(kind, a, value);
    if (kindStatus != STATUS_OK) return kindStatus;
    if (!fitsQueuedValue(value)) return STATUS_REFUSED;
    const uint32_t n = slot.eventCount;
    if (n >= MAX_EVENTS) return STATUS_REFUSED;
    if (n > 0 && frame < slot.eventFrames[n - 1]) return STATUS_OUT_OF_ORDER;
    const bool isParameter = kind == EVENT_PARAMETER;
    slot.eventFrames[n] = frame;
    slot.eventKinds[n] = kind;
    slot.eventParameters[n] = isParameter ? a : 0;
    slot.eventA[n] = isParameter ? 0 : static_cast<int32_t>(a);
    slot.eventValues[n] = static_cast<float>(value);
    slot.eventCount = n + 1;
    return STATUS_OK;
}

double VELTO_KERNEL_FN(process)(uint32_t handle, uint32_t frames) {
    const int s = slotFor(handle);
    if (s == NO_SLOT) return STATUS_NO_INSTANCE;
    InstanceSlot& slot = slots[s];
    if (frames > slot.maximumBlockSize) return STATUS_NO_INSTANCE;
    bool rendered;
    {
        const RenderFloatingPointMode renderMode;
        rendered = renderBlock(slot, frames);
    }
    // A failed block keeps its events, so the next call meets them again.
    if (!rendered) return STATUS_MALFORMED;
    slot.eventCount = 0;
    return STATUS_OK;
}

double VELTO_KERNEL_FN(reset)(uint32_t handle) {
    const int s = slotFor(handle);
    if (s == NO_SLOT) return STATUS_NO_INSTANCE;
    InstanceSlot& slot = slots[s];
    processor.reset(*slot.state);
    if (!applyDefaults(*slot.state)) return STATUS_MALFORMED;
    slot.eventCount = 0;
    clearOutput(slot);
    return STATUS_OK;
}

double VELTO_KERNEL_FN(destroy)(uint32_t handle) {
    std::lock_guard<std::mutex> lock(slotMutex);
    const int s = slotFor(handle);
    if (s == NO_SLOT) return STATUS_NO_INSTANCE;
    InstanceSlot& slot = slots[s];
    slot.active.store(0, std::memory_order_release);
    slot.maximumBlockSize = 0;
    slot.eventCount = 0;
    return STATUS_OK;
}

}  // extern "C"
