// What the module tells its host about itself: the factory information, the two
// class ids and the class records of the processor and the controller.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace velto {

inline constexpr const char* kVendorName = "Velto Music";
inline constexpr const char* kVendorUrl = "https://www.veltomusic.com";
inline constexpr const char* kVendorEmail = "mailto:support@veltomusic.com";
inline constexpr const char* kPluginVersion = "0.1.0";
// The SDK release the class records name, independent of the installed headers.
inline constexpr const char* kSdkVersionText = "VST 3.8.1";

inline constexpr const char* kProcessorName = "Voradez";
inline constexpr const char* kControllerName = "Voradez Controller";
inline constexpr const char* kProcessorSubCategories = "Instrument|Synth";

extern const Steinberg::FUID kProcessorUid;
extern const Steinberg::FUID kControllerUid;

const Steinberg::PFactoryInfo& factoryInfo();
// Built on first use and kept for the life of the module.
const Steinberg::PClassInfo2& processorClassInfo();
const Steinberg::PClassInfo2& controllerClassInfo();

}  // namespace velto
