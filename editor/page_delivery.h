// Texts on their way to the page. The controller's JSON writer copies control
// bytes into strings as they are; a line feed in a host name would then break
// both the line the helper reads and the script that delivers the text. In
// strings, such bytes are written as \u00XX here, on the way out only.
#pragma once

#include <string>
#include <string_view>

namespace velto {

// `json` with every byte below 0x20 inside a string written as \u00XX. Bytes
// outside strings are kept: the writer puts no white space there.
std::string escapeControlBytesInStrings(std::string_view json);

// The script that hands one JSON value to the page's listeners.
std::string pageDeliveryScript(std::string_view json);

}  // namespace velto
