// Where the editor's page lives and what the build wrote about it. The page
// ships inside the plug-in bundle, beside the binary:
//   <bundle>/Contents/x86_64-linux/<binary>.so
//   <bundle>/Contents/Resources/ui/index.html, manifest.json, ...
// so the folder is found from the loaded binary's own path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velto {

// The build facts of the page's manifest, zero-filled until read.
struct UiBundleFacts {
    char buildTime[64] = {};
    char sourceRevision[64] = {};
    char sha256[80] = {};
};

// The path of the loaded image holding `address`, absolute and lexically
// normalised; "" when unknown.
std::string imagePathOf(const void* address);

// The UI folder of the loaded image that contains `address`, lexically
// normalised and absolute; "" when there is none or it is not a folder.
std::string uiRootForImageAddress(const void* address);

// The same for this plug-in's own binary.
std::string pluginUiRoot();

// The manifest's facts, read once per process and kept.
const UiBundleFacts& uiBundleFacts();

// Reads the facts from the manifest in this plug-in's UI folder.
UiBundleFacts readUiBundleFacts();

// One top-level string member of a manifest text, found by a single forward
// scan. Values of capacity - 1 characters or more, values that are not
// strings, and keys of nested objects all give "".
void uiManifestString(std::string_view json, const char* key, char* out, std::size_t capacity);

}  // namespace velto

extern "C" {
// For probes: the UI root of the plug-in's binary, recomputed on every call.
// The text stays valid until the next call; "" when there is none.
__attribute__((visibility("default"))) const char* veltoPluginUiRootForDiagnostics();
}
