// The plug-in's edit controller: the ten parameters, the factory program
// list, preset application, the host identity, component and controller
// state, the MIDI controller assignment through the CC map, and the
// controller's side of the processor's reports (host facts, runtime health,
// lifecycle names, transport) with the cadence clock that polls the processor.
//
// The editor page is reached through the bridge sink; until an editor sets
// one, everything meant for the page is dropped at that single point.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "banks/bank_control.h"
#include "controller/bridge_host.h"
#include "controller/cadence_clock.h"
#include "diagnostics/host_facts.h"
#include "diagnostics/lifecycle_log.h"
#include "diagnostics/transport_fact.h"
#include "formats/bridge_message.h"
#include "formats/cc_map.h"
#include "formats/sampler_pad_overrides.h"
#include "params/param_table.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace velto {

// The program list and its program-change parameter share this id.
inline constexpr Steinberg::Vst::ProgramListID kFactoryProgramListId = 0x3F010001;
inline constexpr Steinberg::Vst::ParamID kProgramChangeParamId = 0x3F010001;

// Cadence of the controller's clock: 30 ticks per second.
inline constexpr double kCadenceIntervalSeconds = 0.03333333333333333;

// The page's subscription bits for transport facts and lifecycle events.
inline constexpr std::uint32_t kFeedTransport = 2;
inline constexpr std::uint32_t kFeedLifecycle = 64;

// Transport messages to the page when the subscription names no rate: 30 a second.
inline constexpr double kDefaultTransportIntervalMs = 33.333333333333336;

// What the page is told about presets.
struct PresetStateFacts {
    std::int32_t factoryPresetCount = 0;
    char currentPresetId[96] = {};
    char currentPresetName[96] = {};
    bool dirty = false;
    bool userPresetsSupported = false;
    std::int64_t lastStateBytes = -1;  // -1 until a state was restored or saved
};

struct StateChunk;

class VeltoController : public Steinberg::Vst::EditControllerEx1,
                        public Steinberg::Vst::IMidiMapping,
                        public BridgeHost {
public:
    using BridgeSink = BridgeHost::Sink;

    VeltoController();
    ~VeltoController() override;

    // The factory's create function: a new controller holding one reference, or
    // null when none can be made. Never throws into the host.
    static Steinberg::FUnknown* createInstance(void* context);

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* message) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API setComponentHandler(Steinberg::Vst::IComponentHandler* handler) override;

    // State: the processor's document handed over by the host, and the
    // controller's own (CC map and pad overrides).
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;

    // The host routes a MIDI controller to the parameter the CC map binds it to.
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;
    // The web view editor for "editor", when the module installed an editor factory.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // Presets.
    void applyFactoryPreset(std::int32_t index);
    bool presetDirty() const;
    void refreshPresetState();

    void captureHostIdentity(Steinberg::FUnknown* context);

    // The CC map: kept, announced to the host and the processor, logged and,
    // with `notifyUi`, shown to the page.
    void adoptCcMap(const CcMap& map, bool notifyUi);
    void sendCcMapToProcessor();

    // Transport facts from the processor side, and the page's feed subscription.
    void adoptTransportFact(const TransportFact& fact);
    void subscribeFeeds(std::uint32_t feeds, double hz);

    // Processor messages.
    void sendPresetLoadedToProcessor(std::string_view presetId);
    void tickCadence();
    void startCadenceClock();
    void stopCadenceClock();

    // The page. An empty sink detaches it.
    void setBridgeSink(BridgeSink sink) override;
    // The page's messages and the editor's life (velto_controller_bridge.cpp).
    void handleBridgeMessage(const char* data, std::size_t length) override;
    void onEditorOpened() override;
    void onEditorClosed() override;
    void onEditorError(const char* reason) override;
    void sendHello();
    double subscribedFeedHz() const { return subscribedHz; }
    std::uint32_t subscribedFeedBits() const { return subscribedFeeds; }
    // The page's bank messages; the bridge dispatcher tries this before its
    // own handling. False for a message that is not about banks.
    bool handleBankMessage(const BridgeMessage& message);
    const BankControl& bankState() const { return bankControl; }

    const HostFacts& hostFacts() const { return facts; }
    const PresetStateFacts& presetState() const { return presets; }
    const DiagnosticLifecycleLog& lifecycleLog() const { return lifecycle; }
    const std::string& runtimeHealthJson() const { return runtimeHealth; }
    bool cadenceClockRunning() const { return cadenceClock != nullptr; }

    // Host calls of a program change still waiting for the next run-loop tick.
    std::size_t deferredHostCallCount() const { return deferredHostCalls.size(); }

    OBJ_METHODS(VeltoController, EditControllerEx1)
    DEFINE_INTERFACES
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(EditControllerEx1)
    REFCOUNT_METHODS(EditControllerEx1)

private:
    // A call into the host's component handler, kept for later.
    struct HostCall {
        enum Kind : std::uint8_t { kBeginEdit, kPerformEdit, kEndEdit, kRestart } kind;
        Steinberg::Vst::ParamID id;
        double value;  // the performed value, or the restart flags
    };

    // How bank control reaches the host, the processor and the page.
    class BankBridge : public BankControlHost {
    public:
        explicit BankBridge(VeltoController* controller) : controller(controller) {}
        void sendBankJson(const std::string& json) override;
        void editParam(unsigned index, double plain) override;
        double readParam(unsigned index) override;
        void requestRuntimeBank(const std::string& source, const std::string& path, const std::string& sha256,
                                const std::string& instrument) override;
        bool applyPadOverrides(const SamplerPadOverrides& pads) override;
        bool pickFolder(std::string& path, std::string& error) override;
        void notePresetSelected(const std::string& id, const std::string& name) override;

    private:
        VeltoController* controller;
    };

    void showRestoredParameters(const StateChunk& chunk);
    void supersedeProgramEdits(const StateChunk& chunk);
    // Bank control takes the restored pad overrides and tells the page.
    void restoreBankSide(const StateChunk& chunk);

    // Host calls go out at once, or, while a program change is being applied
    // under a host that lends a run loop, wait for its next tick.
    void callHost(const HostCall& call);
    void flushDeferredHostCalls();
    void restartCadenceClockWith(Steinberg::FUnknown* runLoopSource);

    void addParameters();
    void addFactoryProgramList();

    // Runs beginEdit, the value change, the page report, performEdit and endEdit.
    void runHostEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized);
    void restartComponent(Steinberg::int32 flags);

    // Receiving side of the processor's reports. False for a message that is
    // not one of them.
    bool adoptProcessorReport(Steinberg::Vst::IMessage& message, const char* id);
    void adoptProcessorLifecycle(const void* bytes, std::size_t size);
    void adoptHostFactsBytes(const void* bytes, std::size_t size);
    void adoptHostFacts(const HostFacts& incoming);
    void adoptRuntimeHealthReport(const void* bytes, std::size_t size);

    // A message for the processor, or null when it cannot reach one.
    Steinberg::IPtr<Steinberg::Vst::IMessage> newProcessorMessage(const char* id) const;
    // False when no message for the processor could be made.
    bool sendTransportPoll(bool reset);
    // Sends `json` as the "json" attribute of a message named `id`; false when
    // it could not be sent.
    bool sendJsonToProcessor(const char* id, std::string_view json);

    // The page outlet.
    void sendToUi(const std::string& text);
    void sendParamChanged(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized);
    void publishLastLifecycle();

    static void onCadenceTick(void* controller);

    // Page message handling (velto_controller_bridge.cpp).
    void dispatchBridgeMessage(const char* data, std::size_t length);
    void loadFactoryPresetFromPage(const std::string& id);
    void setParamFromPage(const std::string& path, double plain);
    void sendStateToPage();
    void restoreStateFromPage(const StateChunk& state, std::size_t messageBytes);
    void restorePadOverridesFromPage(const StateChunk& state);
    void recordEditorEvent(DiagnosticLifecycleKind kind);

    bool initialized = false;

    BankBridge bankBridge{this};
    BankControl bankControl{&bankBridge};

    BridgeSink bridgeSink;
    // The last value the page itself sent, so the host's echo of it is not
    // reported back to the page.
    std::int32_t echoParamId = -1;
    double echoValue = -1.0;

    HostFacts facts;
    PresetStateFacts presets;
    double presetBaseline[kParamCount] = {};
    bool baselineValid = false;

    DiagnosticLifecycleLog lifecycle;
    std::string runtimeHealth;          // the processor's last health report, unchanged
    std::int32_t lastKnownLatency = 0;  // from the latest host facts
    std::uint32_t hostChangeSequence = 0;

    // The page's side: set by its hello and subscription while it is
    // connected, cleared when the editor closes.
    bool helloSent = false;
    std::uint32_t subscribedFeeds = 0;
    double subscribedHz = 0.0;
    bool transportResetRequested = false;

    CcMap ccMap;
    bool ccMapPresent = false;

    TransportFact lastTransport = initialTransport();
    bool transportKnown = false;
    double lastTempo = 120.0;
    std::int32_t lastNumerator = 4;
    std::int32_t lastDenominator = 4;
    double lastTransportSentMs = -1.0;
    static TransportFact initialTransport();

    bool deferringHostCalls = false;
    std::vector<HostCall> deferredHostCalls;
    // The host was given a program's values since the last component state.
    bool hostHoldsPresetValues = false;

    VeltoCadenceClock* cadenceClock = nullptr;
};

}  // namespace velto
