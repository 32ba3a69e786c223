/*
 * Builds the bank cache root under the user's data folder, creating it on each call; the result is
 * empty unless it is a real directory rather than a symlink.
 */
#include <filesystem>
#include <system_error>

#include "banks/hosted_bank.h"
#include "banks/hosted_platform.h"

namespace velto {

std::string hostedBankCacheRoot() {
    const std::string data = userDataDirectory();
    if (data.empty()) return {};
    const std::string root = data + "/Velto/banks";
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    return !ec && std::filesystem::is_directory(std::filesystem::symlink_status(root, ec)) ? root : std::string{};
}

}  // namespace velto
