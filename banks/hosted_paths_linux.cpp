// Linux: the user's data folder per the XDG base directory rules, and random
// numbers from the kernel.
#include <sys/random.h>

#include <cstdlib>
#include <random>

#include "banks/hosted_platform.h"

namespace velto {

std::string userDataDirectory() {
    // A relative $XDG_DATA_HOME is invalid and ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
    return {};
}

std::uint32_t randomBelow(std::uint32_t bound) {
    std::uint32_t seed = 0;
    if (getrandom(&seed, sizeof seed, 0) != static_cast<ssize_t>(sizeof seed)) seed = std::random_device{}();
    std::mt19937 generator(seed);
    return std::uniform_int_distribution<std::uint32_t>(0, bound - 1)(generator);
}

}  // namespace velto
