// File and path helpers of the bank loader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velto {

// The whole file in binary mode; an empty file succeeds with no bytes.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// `relative` when it is absolute or `base` is empty; `base` when `relative`
// is empty; otherwise the two joined by exactly one "/".
std::string joinPath(const std::string& base, const std::string& relative);

// Whether a path taken from a bank document stays inside the bank folder: not
// empty, not absolute, no backslash anywhere and no ".." segment. "." and
// empty segments are allowed.
bool pathIsContained(const std::string& relative);

}  // namespace velto
