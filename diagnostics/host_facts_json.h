// JSON forms of HostFacts: the full host object (in the hello), the delta of
// what changed, its classification as a lifecycle kind, and the
// "velto.hostChanged" page message.
#pragma once

#include <cstdint>
#include <string>

#include "diagnostics/host_facts.h"
#include "diagnostics/lifecycle_log.h"

namespace velto {

// Appends the host object.
void writeDiagnosticHostJson(std::string& text, const HostFacts& facts);

// Appends an object with the members of `current` that differ from `previous`,
// or nothing and false when none differs. Host identity never counts.
bool writeDiagnosticHostDeltaJson(std::string& text, const HostFacts& previous, const HostFacts& current);

// The lifecycle kind name of the most important difference, or null.
const char* diagnosticHostChangeKind(const HostFacts& previous, const HostFacts& current);

// Appends {"type":"velto.hostChanged","host":<delta>,"event":{...}}, or nothing
// and false when the delta is empty.
bool writeDiagnosticHostChangedJson(std::string& text, const HostFacts& previous, const HostFacts& current,
                                    std::uint32_t seq, double timeMs);

// Records the lifecycle event of the change from `previous` to `current`, with
// the details its kind carries, and returns it; null when nothing that counts
// changed.
const DiagnosticLifecycleEvent* recordHostFactsChange(DiagnosticLifecycleLog& log, const HostFacts& previous,
                                                      const HostFacts& current);

}  // namespace velto
