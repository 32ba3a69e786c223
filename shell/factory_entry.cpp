#include "shell/factory.h"
#include "shell/plugin_classes.h"
#include "shell/sdk/plugin_factory.h"

#include <mutex>

namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// The first call creates the factory and hands over the reference its creation
// gave it; every later call adds a reference to the same factory. Once the host
// has released the last reference the factory is gone and a later call builds a
// new one.
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
    using namespace Steinberg;
    std::lock_guard<std::mutex> lock(factoryMutex());
    if (gPluginFactory != nullptr) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    gPluginFactory = new CPluginFactory(velto::factoryInfo());
    gPluginFactory->registerClass(&velto::processorClassInfo(), velto::createProcessorInstance);
    gPluginFactory->registerClass(&velto::controllerClassInfo(), velto::createControllerInstance);
    return gPluginFactory;
}
