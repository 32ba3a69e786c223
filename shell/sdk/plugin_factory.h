// The class factory a plug-in module hands to its host: the factory information
// and a fixed table of registered classes, answered in the plain, extended and
// UTF-16 forms, and instance creation by class id and interface id.
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
public:
    using CreateFunction = FUnknown* (*)(void* context);

    // Enough for every module of ours; registering beyond it answers false.
    static constexpr int32 kMaxClasses = 16;

    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    // Registers a class; false for a null record or create function, a class id
    // that is already registered, or a full table.
    bool registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context = nullptr);
    bool isClassRegistered(const FUID& cid) const;
    void removeAllClasses();

    DECLARE_FUNKNOWN_METHODS

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString _iid, void** obj) SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

private:
    struct ClassEntry {
        PClassInfo2 info;
        PClassInfoW infoW;
        CreateFunction createFunc = nullptr;
        void* context = nullptr;
    };

    const ClassEntry* entryAt(int32 index) const;

    PFactoryInfo factoryInfo;
    ClassEntry classes[kMaxClasses];
    int32 classCount = 0;
};

// The module's factory while one exists: set by the module's factory entry when it
// creates the factory, cleared when the factory is destroyed.
extern CPluginFactory* gPluginFactory;

}  // namespace Steinberg
