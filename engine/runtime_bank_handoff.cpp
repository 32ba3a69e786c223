#include "runtime_bank_handoff.h"

#include "banks/bank_reply.h"
#include "banks/hosted_bank.h"

namespace velto {

std::string loadAndPublishRuntimeBank(KernelEngine& engine, const std::string& folder, const std::string& source,
                                      const std::string& instrument) {
    RuntimeBankLoad load = loadRuntimeBank(folder, 0, instrument);
    if (load.outcome != kRuntimeBankOk) {
        engine.recordRuntimeBankFailure(load.outcome, load.message.c_str(), source.c_str());
        return encodeRuntimeBankReply(runtimeBankOutcomeName(load.outcome), load.message, nullptr);
    }
    // The loader's memory moves into the shared bank; nothing is copied.
    auto bank = std::make_shared<const StagedBank>(std::move(load.bank));
    if (engine.publishRuntimeBank(bank)) return encodeRuntimeBankReply("ok", "", bank.get());
    engine.recordRuntimeBankFailure(kRuntimeBankTooLarge, kEngineRefusedBankMessage, source.c_str());
    return encodeRuntimeBankReply(runtimeBankOutcomeName(kRuntimeBankTooLarge), kEngineRefusedBankMessage, nullptr);
}

bool bankReferenceNamesRuntimeBank(const BankStateRef& reference) {
    return reference.present && reference.locator[0] != '\0' && std::string(reference.source) != "embedded";
}

bool recallRuntimeBankFromChunk(KernelEngine& engine, const StateChunk& chunk, std::string& source,
                                std::string& locator, std::string& sha256, std::string& instrument) {
    source.clear();
    locator.clear();
    sha256.clear();
    instrument.clear();
    const BankStateRef& ref = chunk.bank;
    if (!bankReferenceNamesRuntimeBank(ref)) return false;
    std::string folder = ref.locator;
    if (std::string(ref.source) == "hosted" && ref.sha256[0] != '\0') {
        const std::string cacheRoot = hostedBankCacheRoot();
        if (!cacheRoot.empty()) folder = cacheRoot + "/" + ref.sha256;
    }
    const std::string reply = loadAndPublishRuntimeBank(engine, folder, ref.source, ref.instrument);
    if (!runtimeBankReplyAccepted(reply)) return false;
    source = ref.source;
    locator = ref.locator;
    sha256 = ref.sha256;
    instrument = ref.instrument;
    return true;
}

bool fillBankStateRef(const KernelEngine& engine, const std::string& source, const std::string& locator,
                      const std::string& presetId, BankStateRefOut& ref, std::string& instrumentHolder) {
    const StagedBank* bank = engine.runtimeBank().get();
    if (bank == nullptr || source.empty()) return false;
    ref.id = bank->id.c_str();
    ref.bankVersion = bank->version.c_str();
    ref.sha256 = bank->sha256.c_str();
    ref.source = source.c_str();
    ref.locator = locator.c_str();
    if (!bank->instrumentId.empty()) {
        instrumentHolder = bank->instrumentId;
        ref.instrument = instrumentHolder.c_str();
    }
    if (!presetId.empty()) ref.presetId = presetId.c_str();
    return true;
}

}  // namespace velto
