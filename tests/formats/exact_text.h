// Texts for the document readers, held in a heap block of exactly their
// length with no terminator, so the sanitizer reports any read past the end.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace velto::test {

class ExactText {
public:
    explicit ExactText(std::string_view text)
        : bytes_(new char[text.size() == 0 ? 1 : text.size()]), size_(text.size()) {
        std::memcpy(bytes_.get(), text.data(), text.size());
    }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_;
};

// `depth` arrays nested around the number 1: "[[1]]" for depth 2.
inline std::string nestedArrays(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') + "1" + std::string(static_cast<std::size_t>(depth), ']');
}

}  // namespace velto::test
