/*
 * Stores up to kMaxClasses classes in a fixed table. Each entry holds the extended class record, a
 * UTF-16 copy made at registration, and a create function with its context. Index queries go
 * through entryAt, which checks the index against classCount. createInstance looks for the class
 * id byte by byte, creates an instance and returns the requested interface. The destructor clears
 * gPluginFactory only while it names this factory.
 */
#include "shell/sdk/plugin_factory.h"

#include <cstring>

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

CPluginFactory::CPluginFactory(const PFactoryInfo& info)
    : factoryInfo(info){FUNKNOWN_CTOR}

      // A factory that is not the one named by gPluginFactory leaves the global alone when it is
      // destroyed.
      CPluginFactory::~CPluginFactory() {
    if (gPluginFactory == this) gPluginFactory = nullptr;
    FUNKNOWN_DTOR
}

IMPLEMENT_REFCOUNT(CPluginFactory)

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID _iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    // Each supported interface, FUnknown included, is answered through the same object. A matching
    // query adds a reference and returns, so the lines after the last query run only for an
    // unknown id.
    QUERY_INTERFACE(_iid, obj, FUnknown::iid, IPluginFactory)
    QUERY_INTERFACE(_iid, obj, IPluginFactory::iid, IPluginFactory)
    QUERY_INTERFACE(_iid, obj, IPluginFactory2::iid, IPluginFactory2)
    QUERY_INTERFACE(_iid, obj, IPluginFactory3::iid, IPluginFactory3)
    *obj = nullptr;
    return kNoInterface;
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunc, void* context) {
    if (info == nullptr || createFunc == nullptr || classCount >= kMaxClasses) return false;
    // Because duplicates are refused here, createInstance can stop at the first entry whose id
    // matches.
    if (isClassRegistered(FUID::fromTUID(info->cid))) return false;
    ClassEntry& entry = classes[classCount++];
    entry.info = *info;
    // The UTF-16 record is built once here, so getClassInfoUnicode only copies it.
    entry.infoW.fromAscii(*info);
    entry.createFunc = createFunc;
    entry.context = context;
    return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const {
    for (int32 i = 0; i < classCount; ++i) {
        if (FUID::fromTUID(classes[i].info.cid) == cid) return true;
    }
    return false;
}

void CPluginFactory::removeAllClasses() {
    // Every slot is reset, not just the used ones, so no old create function or context stays in
    // the table.
    for (ClassEntry& entry : classes) entry = ClassEntry{};
    classCount = 0;
}

const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const {
    if (index < 0 || index >= classCount) return nullptr;
    return &classes[index];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (info == nullptr) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() { return classCount; }

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    *info = PClassInfo(entry->info.cid, entry->info.cardinality, entry->info.category, entry->info.name);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    const ClassEntry* entry = entryAt(index);
    if (entry == nullptr || info == nullptr) return kInvalidArgument;
    *info = entry->infoW;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || _iid == nullptr) return kInvalidArgument;

    for (int32 i = 0; i < classCount; ++i) {
        const ClassEntry& entry = classes[i];
        // Compares all sixteen bytes of the class id.
        if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) != 0) continue;
        FUnknown* instance = entry.createFunc(entry.context);
        // A create function that fails is reported as kNoInterface, the same as an unknown class.
        if (instance == nullptr) return kNoInterface;
        // The instance starts with one reference; a successful query adds the
        // caller's, and dropping the creation reference leaves exactly that one.
        const tresult result = instance->queryInterface(_iid, obj);
        // When the query fails, this release drops the only reference, so the instance does not
        // outlive the call.
        instance->release();
        if (result != kResultOk) {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

// The host context is not used, and the call answers kNotImplemented.
tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/) { return kNotImplemented; }

}  // namespace Steinberg
