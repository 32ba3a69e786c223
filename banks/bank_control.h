// The controller-side owner of what the editor knows about sample banks: the
// loaded runtime bank (source, locator, hash), its active instrument or kit,
// its instrument list and presets, the selected preset and the pad overrides.
// It answers the editor's bank messages, asks the processor to load banks
// through its host, adopts the processor's reply, and reports everything as
// one "velto.bankState" message. Runs on the controller's thread only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "formats/bridge_message.h"
#include "formats/sampler_pad_overrides.h"

namespace velto {

// How bank control reaches the controller.
class BankControlHost {
public:
    virtual ~BankControlHost() = default;
    // A JSON text for the editor page.
    virtual void sendBankJson(const std::string& json) = 0;
    // Performs a host edit of the parameter at `index` to the plain value.
    virtual void editParam(unsigned index, double plain) = 0;
    virtual double readParam(unsigned index) = 0;
    // Asks the processor to load a bank folder; the reply arrives later
    // through BankControl::adoptRuntimeBankReply.
    virtual void requestRuntimeBank(const std::string& source, const std::string& path, const std::string& sha256,
                                    const std::string& instrument) = 0;
    // True when the set was forwarded to the processor.
    virtual bool applyPadOverrides(const SamplerPadOverrides& pads) = 0;
    // True with `path` when a folder was chosen; `error` set when the chooser failed.
    virtual bool pickFolder(std::string& path, std::string& error) = 0;
    virtual void notePresetSelected(const std::string& id, const std::string& name) = 0;
};

struct BankControlPreset {
    std::string id;
    std::string name;
    std::string instrument;
    std::vector<std::pair<std::string, double>> params;  // parameter key, plain value
};

class BankControl {
public:
    explicit BankControl(BankControlHost* host) : host_(host) {}

    // Whether the message was a bank message (and was handled here).
    bool handleMessage(const BridgeMessage& message);

    void handleBankPreset(const std::string& id);
    void handleRuntimeBank(const std::string& source, const std::string& path, const std::string& instrument,
                           const std::string& url, const std::string& sha256);
    void handlePickFolder();
    void handleCompiledBank(const std::string& id);

    // The processor's reply to a load request (see bank_reply.h).
    void adoptRuntimeBankReply(const std::string& reply);

    // Sends "velto.bankState"; null `reason` is "query"; `errorCode` null
    // leaves the error out.
    void sendBankState(const char* reason, const char* errorCode = nullptr, const char* requestedId = nullptr);

    // Forgets the runtime bank; the requested instrument, selected preset and
    // pads stay.
    void clearRuntimeFacts();

    // Restore paths used when a saved state is applied.
    void adoptRestoredRef(const std::string& source, const std::string& locator, const std::string& sha256,
                          const std::string& instrument, const std::string& presetId);
    void adoptRestoredPadOverrides(const SamplerPadOverrides& pads) { pads_ = pads; }

    bool runtimeLoaded() const { return runtimeLoaded_; }
    const std::string& source() const { return source_; }
    const std::string& locator() const { return locator_; }
    const std::string& sha256() const { return sha256_; }
    const std::string& requestedInstrument() const { return requestedInstrument_; }
    const std::string& instrumentId() const { return instrumentId_; }
    const std::string& instrumentName() const { return instrumentName_; }
    const std::string& instrumentList() const { return instrumentList_; }
    const std::vector<std::string>& positionings() const { return positionings_; }
    const std::vector<BankControlPreset>& presets() const { return presets_; }
    const std::string& selectedPresetId() const { return selectedPresetId_; }
    const SamplerPadOverrides& pads() const { return pads_; }

private:
    void adoptReplyLines(const std::string& reply, std::size_t messageEnd);
    std::string bankStateJson(const char* reason, const char* errorCode, const char* requestedId) const;
    void appendRuntime(std::string& json) const;
    void appendPresets(std::string& json) const;

    BankControlHost* host_;
    bool runtimeLoaded_ = false;
    std::string source_;
    std::string locator_;
    std::string sha256_;
    std::string requestedInstrument_;
    std::string instrumentId_;
    std::string instrumentName_;
    std::string instrumentList_;
    std::vector<std::string> positionings_;  // reply lines: id TAB name TAB list
    std::vector<BankControlPreset> presets_;
    std::string selectedPresetId_;
    SamplerPadOverrides pads_;
};

}  // namespace velto
