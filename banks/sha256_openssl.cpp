// SHA-256 through OpenSSL's EVP interface.
#include <openssl/evp.h>

#include "banks/sha256.h"

namespace velto {

// When length is zero a one-byte static is passed instead of bytes, so a null pointer never
// reaches EVP_Digest. If the digest fails, the result is an empty string.
std::string sha256Hex(const std::uint8_t* bytes, std::size_t length) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    static const std::uint8_t kNothing = 0;
    if (EVP_Digest(length != 0 ? bytes : &kNothing, length, digest, &digestLength, EVP_sha256(), nullptr) != 1)
        return {};
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(digestLength * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        // The high nibble comes first, so the byte 0x3A becomes "3a".
        text += kHex[digest[i] >> 4];
        text += kHex[digest[i] & 0x0F];
    }
    return text;
}

}  // namespace velto
