#include "diagnostics/lifecycle_log.h"

#include <cstring>
#include <ctime>

#include "formats/fixed_text.h"

namespace velto {

namespace {

constexpr const char* kKindNames[] = {
    "created",
    "configured",
    "activated",
    "deactivated",
    "reset",
    "destroyed",
    "editorOpened",
    "editorClosed",
    "editorError",
    "stateSaved",
    "stateRestored",
    "presetLoaded",
    "presetSaved",
    "latencyChanged",
    "tailChanged",
    "tempoChanged",
    "timeSignatureChanged",
    "sampleRateChanged",
    "blockSizeChanged",
    "busLayoutChanged",
    "processModeChanged",
    "bypassChanged",
    "ccMapChanged",
    "stimulus",
    "runtimeDiagnostic",
};
constexpr std::size_t kKindCount = sizeof kKindNames / sizeof kKindNames[0];
static_assert(kKindCount == static_cast<std::size_t>(DiagnosticLifecycleKind::kRuntimeDiagnostic) + 1);

constexpr std::size_t kMaxKindNameBytes = 63;

// 0 when the clock cannot be read.
std::int64_t monotonicNs() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool kindFromName(std::string_view name, DiagnosticLifecycleKind& kind) {
    for (std::size_t i = 0; i < kKindCount; ++i) {
        if (name == kKindNames[i]) {
            kind = static_cast<DiagnosticLifecycleKind>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

const char* diagnosticLifecycleKindName(DiagnosticLifecycleKind kind) {
    const auto index = static_cast<std::size_t>(kind);
    return index < kKindCount ? kKindNames[index] : nullptr;
}

bool diagnosticLifecycleKindFromName(const char* name, DiagnosticLifecycleKind& kind) {
    return name != nullptr && kindFromName(name, kind);
}

bool diagnosticLifecycleKindFromBytes(const void* bytes, std::size_t size, DiagnosticLifecycleKind& kind) {
    if (bytes == nullptr || size < 1 || size > kMaxKindNameBytes) return false;
    return kindFromName(std::string_view(static_cast<const char*>(bytes), size), kind);
}

DiagnosticLifecycleDetail* DiagnosticLifecycleEvent::appendDetail(const char* name, DiagnosticDetailType type) {
    if (detailCount >= kLifecycleMaxDetails) return nullptr;
    DiagnosticLifecycleDetail& detail = details[detailCount++];
    detail = DiagnosticLifecycleDetail{};
    copyFixedTextCut(detail.name, name);
    detail.type = type;
    return &detail;
}

DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addNumber(const char* name, double value) {
    if (DiagnosticLifecycleDetail* detail = appendDetail(name, DiagnosticDetailType::kNumber)) detail->number = value;
    return *this;
}

DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addString(const char* name, const char* value) {
    return addString(name, value != nullptr ? std::string_view(value) : std::string_view());
}

DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addString(const char* name, std::string_view value) {
    if (DiagnosticLifecycleDetail* detail = appendDetail(name, DiagnosticDetailType::kString)) {
        value.copy(detail->text, sizeof detail->text - 1);  // the rest of the detail is already zero
    }
    return *this;
}

DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addBool(const char* name, bool value) {
    if (DiagnosticLifecycleDetail* detail = appendDetail(name, DiagnosticDetailType::kBool)) detail->flag = value;
    return *this;
}

DiagnosticLifecycleEvent& DiagnosticLifecycleEvent::addNull(const char* name) {
    appendDetail(name, DiagnosticDetailType::kNull);
    return *this;
}

DiagnosticLifecycleLog::DiagnosticLifecycleLog() : startNs_(monotonicNs()) {}

DiagnosticLifecycleEvent& DiagnosticLifecycleLog::record(DiagnosticLifecycleKind kind, std::int64_t atFrame) {
    if (count_ == kCapacity) {
        ++head_;
        count_ = kCapacity - 1;
        ++dropped_;
    }
    DiagnosticLifecycleEvent& event = events_[static_cast<std::uint8_t>(head_ + count_)];
    event = DiagnosticLifecycleEvent{};
    event.seq = ++seqCounter_;
    event.timeMs = nowMs();
    event.atFrame = atFrame;
    event.kind = kind;
    ++count_;
    return event;
}

const DiagnosticLifecycleEvent& DiagnosticLifecycleLog::at(std::uint32_t index) const {
    if (index >= count_) return events_[head_];
    return events_[static_cast<std::uint8_t>(head_ + index)];
}

double DiagnosticLifecycleLog::nowMs() const {
    const std::int64_t now = monotonicNs();
    if (now == 0 || now < startNs_) return 0.0;
    return static_cast<double>(now - startNs_) / 1e6;
}

}  // namespace velto
