// A plug-in module loaded the way Linux VST3 hosts load one: the binary inside the
// bundle is opened with dlopen, entered with ModuleEntry and asked for its factory
// with GetPluginFactory; unloading releases the factory, calls ModuleExit and
// closes the binary.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <memory>
#include <string>

namespace velto::host {

class Module {
public:
    // `path` is a bundle folder (Name.vst3, binary in Contents/x86_64-linux/Name.so)
    // or a binary itself. Null with `error` set when anything is missing or fails.
    static std::unique_ptr<Module> load(const std::string& path, std::string& error);

    // The binary a bundle folder holds on this machine's architecture.
    static std::string binaryPathOfBundle(const std::string& bundlePath);

    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    const std::string& binaryPath() const { return binary; }
    void* handle() const { return libraryHandle; }
    // A symbol of the binary, null when it has none.
    void* symbol(const char* name) const;

private:
    Module() = default;

    std::string binary;
    void* libraryHandle = nullptr;
    bool (*moduleExit)() = nullptr;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
};

}  // namespace velto::host
