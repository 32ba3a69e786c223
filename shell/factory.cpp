#include "shell/factory.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace velto {

using namespace Steinberg;

const FUID kProcessorUid(0xBCBE9CD8, 0xBDBE9E6B, 0xBEBE9FFE, 0xBFBEA191);
const FUID kControllerUid(0x22A3A0EC, 0x23A3A27F, 0x24A3A412, 0x25A3A5A5);

namespace {

PClassInfo2 makeClassInfo(const FUID& uid, const char* category, const char* name, int32 classFlags,
                          const char* subCategories) {
    TUID cid;
    uid.toTUID(cid);
    return PClassInfo2(cid, PClassInfo::kManyInstances, category, name, classFlags, subCategories, "", kPluginVersion,
                       kSdkVersionText);
}

}  // namespace

const PFactoryInfo& factoryInfo() {
    static const PFactoryInfo info(kVendorName, kVendorUrl, kVendorEmail, PFactoryInfo::kUnicode);
    return info;
}

const PClassInfo2& processorClassInfo() {
    static const PClassInfo2 info = makeClassInfo(kProcessorUid, kVstAudioEffectClass, kProcessorName,
                                                  Vst::kDistributable, kProcessorSubCategories);
    return info;
}

const PClassInfo2& controllerClassInfo() {
    static const PClassInfo2 info = makeClassInfo(kControllerUid, kVstComponentControllerClass, kControllerName, 0, "");
    return info;
}

}  // namespace velto
