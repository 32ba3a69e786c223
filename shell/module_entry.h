// The module's entry and exit as Linux hosts call them, and what the first entry
// remembers about the module.
#pragma once

#include "pluginterfaces/base/fplatform.h"

extern "C" {
// The host passes the handle it got from dlopen. Every call with a handle counts
// one entry and answers true; the first runs the module initialisation and
// remembers the handle and the binary's path. A null handle is ignored and still
// answers true.
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
// Undoes one entry; the last runs the module de-initialisation and forgets the
// handle and path. An exit without a matching entry answers false.
SMTG_EXPORT_SYMBOL bool ModuleExit(void);
}

namespace velto {

inline constexpr int kModulePathCapacity = 2048;

// The handle of the first entry, null while the module is not entered.
void* getPlatformModuleHandle();
// The file-system path of the module binary (NUL-terminated, at most 2047 bytes),
// empty while the module is not entered or when the path does not fit.
const char* getPlatformModulePath();

}  // namespace velto
