#include "probe_controller.h"

#include "probe_processor.h"

#include "pluginterfaces/base/ibstream.h"

#include <cstring>

namespace velto::probe {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

class Ticker : public FObject, public Linux::ITimerHandler {
public:
    explicit Ticker(const ProbeController& owner) : owner(owner) {}
    void PLUGIN_API onTimer() override { owner.sendMessageID(kTickMessage); }

    OBJ_METHODS(Ticker, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)

private:
    const ProbeController& owner;
};

}  // namespace

FUnknown* ProbeController::createInstance(void*) { return static_cast<IEditController*>(new ProbeController); }

tresult PLUGIN_API ProbeController::initialize(FUnknown* context) {
    const tresult result = EditController::initialize(context);
    if (result != kResultOk) return result;
    parameters.addParameter(STR16("Level"), nullptr, 0, kInitialLevel, ParameterInfo::kCanAutomate, 0);

    if (FUnknownPtr<Linux::IRunLoop> loop(context); loop) {
        runLoop = loop;
        ticker = owned(new Ticker(*this));
        runLoop->registerTimer(ticker, kTickMilliseconds);
    }
    return kResultOk;
}

tresult PLUGIN_API ProbeController::terminate() {
    if (runLoop) runLoop->unregisterTimer(ticker);
    runLoop = nullptr;
    ticker = nullptr;
    return EditController::terminate();
}

tresult PLUGIN_API ProbeController::notify(IMessage* message) {
    if (message != nullptr && std::strcmp(message->getMessageID(), kActivatedMessage) == 0) {
        if (auto reply = owned(allocateMessage())) {
            reply->setMessageID(kAckMessage);
            sendMessage(reply);
        }
        return kResultOk;
    }
    return EditController::notify(message);
}

tresult PLUGIN_API ProbeController::setComponentState(IBStream* state) {
    double value = 0;
    int32 read = 0;
    if (state == nullptr || state->read(&value, sizeof(value), &read) != kResultOk || read != sizeof(value))
        return kResultFalse;
    setParamNormalized(0, value);
    return kResultOk;
}

tresult PLUGIN_API ProbeController::getState(IBStream*) { return kResultOk; }

tresult PLUGIN_API ProbeController::setState(IBStream*) { return kResultOk; }

}  // namespace velto::probe
