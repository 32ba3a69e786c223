// Bank operations that work on the engine side, for the processor's message
// and state handling (main thread, never the audio thread).
#pragma once

#include <string>

#include "formats/state_chunk.h"
#include "kernel_engine.h"

namespace velto {

// What a refused bank reports.
inline constexpr const char* kEngineRefusedBankMessage = "the engine refused the staged bank (arena capacity)";

// Loads the bank folder, records a failure on the engine, offers a staged bank
// to the engine, and returns the load reply text (see banks/bank_reply.h).
std::string loadAndPublishRuntimeBank(KernelEngine& engine, const std::string& folder, const std::string& source,
                                      const std::string& instrument);

// Whether a restored reference asks for a runtime bank load: it names a folder
// and its source is not "embedded".
bool bankReferenceNamesRuntimeBank(const BankStateRef& reference);

// Reloads the runtime bank a restored state names (not for source "embedded"
// or an empty locator; a hosted bank from the cache by its sha256). True with
// the reference's source, locator, sha256 and instrument when the engine took
// the bank; otherwise false with the four outputs emptied.
bool recallRuntimeBankFromChunk(KernelEngine& engine, const StateChunk& chunk, std::string& source,
                                std::string& locator, std::string& sha256, std::string& instrument);

// Fills the state writer's bank reference when the engine holds a runtime bank
// and `source` is not empty. The texts point into the engine's bank, the
// arguments and `instrumentHolder`, which must all outlive `ref`.
bool fillBankStateRef(const KernelEngine& engine, const std::string& source, const std::string& locator,
                      const std::string& presetId, BankStateRefOut& ref, std::string& instrumentHolder);

}  // namespace velto
