#include "module.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace velto::host {

namespace {

using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory* (*)();

constexpr const char* kArchitectureFolder = "x86_64-linux";

bool isDirectory(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string dlerrorText() {
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

template <typename Function>
Function lookUp(void* handle, const char* name) {
    return reinterpret_cast<Function>(dlsym(handle, name));
}

}  // namespace

std::string Module::binaryPathOfBundle(const std::string& bundlePath) {
    const std::string bundle = withoutTrailingSlashes(bundlePath);
    std::string name = bundle.substr(bundle.find_last_of('/') + 1);
    const std::string suffix = ".vst3";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return bundle + "/Contents/" + kArchitectureFolder + "/" + name + ".so";
}

std::unique_ptr<Module> Module::load(const std::string& path, std::string& error) {
    const std::string binary = isDirectory(path) ? binaryPathOfBundle(path) : path;
    if (!isRegularFile(binary)) {
        error = "no plug-in binary at " + binary;
        return nullptr;
    }

    void* handle = dlopen(binary.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        error = "cannot open " + binary + ": " + dlerrorText();
        return nullptr;
    }

    auto entry = lookUp<ModuleEntryFunction>(handle, "ModuleEntry");
    auto exit = lookUp<ModuleExitFunction>(handle, "ModuleExit");
    auto getFactory = lookUp<GetFactoryFunction>(handle, "GetPluginFactory");
    if (entry == nullptr || exit == nullptr || getFactory == nullptr) {
        error = binary + " lacks ModuleEntry, ModuleExit or GetPluginFactory";
        dlclose(handle);
        return nullptr;
    }
    if (!entry(handle)) {
        error = "ModuleEntry of " + binary + " failed";
        exit();
        dlclose(handle);
        return nullptr;
    }
    Steinberg::IPluginFactory* factory = getFactory();
    if (factory == nullptr) {
        error = "GetPluginFactory of " + binary + " answered no factory";
        exit();
        dlclose(handle);
        return nullptr;
    }

    std::unique_ptr<Module> module(new Module);
    module->binary = binary;
    module->libraryHandle = handle;
    module->moduleExit = exit;
    module->pluginFactory = factory;
    return module;
}

Module::~Module() {
    if (pluginFactory != nullptr) pluginFactory->release();
    if (moduleExit != nullptr) moduleExit();
    if (libraryHandle != nullptr) dlclose(libraryHandle);
}

void* Module::symbol(const char* name) const { return dlsym(libraryHandle, name); }

}  // namespace velto::host
