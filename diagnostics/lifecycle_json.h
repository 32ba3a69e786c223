// JSON forms of the lifecycle log: single events, the "velto.lifecycle" page
// message and the replay of the whole log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "diagnostics/lifecycle_log.h"

namespace velto {

// Appends one event object.
void writeDiagnosticLifecycleEventJson(std::string& text, const DiagnosticLifecycleEvent& event);

// Appends {"type":"velto.lifecycle","events":[...]} with the first min(n, 256)
// events, and "dropped" when it is not 0. Writes nothing and returns false when
// there is no event.
bool writeDiagnosticLifecycleJson(std::string& text, const DiagnosticLifecycleEvent* events, std::size_t n,
                                  std::uint32_t dropped);

// The same document holding every event of the log, oldest first, with the
// log's dropped count. Writes nothing and returns false for an empty log.
bool writeDiagnosticLifecycleReplayJson(std::string& text, const DiagnosticLifecycleLog& log);

}  // namespace velto
