// The fuzz input copied into a heap block of exactly its length, with no
// terminator after it, so that AddressSanitizer reports any read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace velto::fuzz {

class ExactInput {
public:
    ExactInput(const std::uint8_t* data, std::size_t size) : bytes_(new char[size]), size_(size) {
        if (size != 0) std::memcpy(bytes_, data, size);
    }
    ~ExactInput() { delete[] bytes_; }
    ExactInput(const ExactInput&) = delete;
    ExactInput& operator=(const ExactInput&) = delete;

    const char* data() const { return bytes_; }
    std::size_t size() const { return size_; }

private:
    char* bytes_;
    std::size_t size_;
};

// A broken invariant is a crash for the fuzzer to report.
inline void require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace velto::fuzz
