/*
 * Decodes a RIFF/WAVE byte buffer into mono float samples at 16-bit resolution. decodeWav checks
 * the header, and walkChunks then fills a WavLayout with the "fmt " fields and a pointer into the
 * caller's buffer for the data chunk. After the channel, size and encoding checks, each frame's
 * channels are read by readSample, averaged, and quantised by toSixteenBitResolution.
 */
#include "banks/wav_decode.h"

#include <cmath>
#include <cstring>

namespace velto {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t readU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// A later data or fmt chunk overwrites an earlier one. Without a fmt chunk, channels stays 0, and
// decodeWav rejects that as a channel count of 0.
struct WavLayout {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;
    bool hasData = false;
};

void readFormatChunk(const std::uint8_t* chunk, std::uint32_t size, WavLayout& layout) {
    // A fmt chunk shorter than 16 bytes is ignored and leaves any earlier values in place.
    if (size < 16) return;
    layout.formatTag = readU16(chunk);
    layout.channels = readU16(chunk + 2);
    layout.sampleRate = readU32(chunk + 4);
    layout.bitsPerSample = readU16(chunk + 14);
    // The extensible header names the real encoding in its sub-format identifier.
    if (size >= 40 && layout.formatTag == kFormatExtensible) layout.formatTag = readU16(chunk + 24);
}

// Walks the chunks after the RIFF header. A chunk that claims to run past the
// end of the file ends the walk; when it is the data chunk, what is there is
// taken.
void walkChunks(const std::uint8_t* bytes, std::size_t length, WavLayout& layout) {
    // Offset 12 skips "RIFF", the size field and "WAVE". The RIFF size field is never consulted;
    // only length bounds the walk.
    std::size_t offset = 12;
    // decodeWav ensures length >= 44, and offset never passes length, so this unsigned subtraction
    // cannot wrap.
    while (length - offset >= 8) {
        const std::uint8_t* id = bytes + offset;
        const std::uint32_t size = readU32(bytes + offset + 4);
        const std::size_t body = offset + 8;
        const bool isData = std::memcmp(id, "data", 4) == 0;
        if (size > length - body) {
            if (isData) {
                layout.data = bytes + body;
                layout.dataSize = length - body;
                layout.hasData = true;
            }
            return;
        }
        if (isData) {
            layout.data = bytes + body;
            layout.dataSize = size;
            layout.hasData = true;
        } else if (std::memcmp(id, "fmt ", 4) == 0) {
            readFormatChunk(bytes + body, size, layout);
        }
        // An odd-sized body is followed by one pad byte, so a 17-byte chunk at offset 12 moves the
        // walk to 12 + 8 + 18 = 38.
        const std::size_t padded = static_cast<std::size_t>(size) + (size & 1u);
        if (padded > length - body) return;
        offset = body + padded;
    }
}

double readSample(const std::uint8_t* p, const WavLayout& layout) {
    // encodingSupported lets only 32-bit samples take this path, and their raw bits are copied
    // into a float.
    if (layout.formatTag == kFormatFloat) {
        const std::uint32_t bits = readU32(p);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Dividing by 32768 maps -32768 to exactly -1.0.
    if (layout.bitsPerSample == 16) return static_cast<std::int16_t>(readU16(p)) / 32768.0;
    std::int32_t value = static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    // Sign-extends the 24-bit value: bytes 00 00 80 give 0x800000, minus 0x1000000 is -8388608,
    // which is -1.0.
    if ((value & 0x800000) != 0) value -= 0x1000000;
    return value / 8388608.0;
}

bool encodingSupported(const WavLayout& layout) {
    return (layout.formatTag == kFormatPcm && (layout.bitsPerSample == 16 || layout.bitsPerSample == 24)) ||
           (layout.formatTag == kFormatFloat && layout.bitsPerSample == 32);
}

// Every asset is kept at 16-bit resolution: scaled by 32767, rounded half away
// from zero, clamped, and scaled back by 1/32768. A NaN sample becomes silence.
float toSixteenBitResolution(double mono) {
    // Full-scale 1.0 becomes 32767, which reads back as 32767/32768, about 0.99997.
    double scaled = std::round(mono * 32767.0);
    if (!(scaled == scaled)) scaled = 0.0;
    if (scaled < -32768.0) scaled = -32768.0;
    if (scaled > 32767.0) scaled = 32767.0;
    return static_cast<float>(scaled * (1.0 / 32768.0));
}

}  // namespace

bool decodeWav(const std::uint8_t* bytes, std::size_t length, WavAudio& audio, std::string& error) {
    audio.samples.clear();
    // Resetting the sample rate first means an early failure still leaves the default rate.
    audio.sampleRate = 48000.0;
    // 44 bytes is the smallest canonical header (12 bytes of RIFF header, 24 of fmt, 8 of data
    // header), and it keeps both memcmp reads inside the buffer.
    if (length < 44 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    WavLayout layout;
    walkChunks(bytes, length, layout);
    if (!layout.hasData || layout.dataSize == 0) {
        error = "no data chunk";
        return false;
    }
    if (layout.channels != 1 && layout.channels != 2) {
        error = "unsupported channel count " + std::to_string(layout.channels);
        return false;
    }
    // A sample rate of 0 falls back to 48000.
    audio.sampleRate = layout.sampleRate != 0 ? layout.sampleRate : 48000.0;
    const std::size_t bytesPerSample = layout.bitsPerSample / 8u;
    const std::size_t frameSize = bytesPerSample * layout.channels;
    // Bit depths below 8 give a frame size of 0, so rejecting them here protects the division
    // below.
    if (layout.bitsPerSample < 8 || layout.dataSize < frameSize) {
        error = "empty or unreadable data chunk";
        return false;
    }
    if (!encodingSupported(layout)) {
        error = "unsupported WAV format tag " + std::to_string(layout.formatTag) + " / " +
                std::to_string(layout.bitsPerSample) + "-bit";
        return false;
    }
    // Trailing bytes that do not fill a whole frame are dropped: 10 bytes of 16-bit stereo give 2
    // frames.
    const std::size_t frames = layout.dataSize / frameSize;
    audio.samples.resize(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const std::uint8_t* p = layout.data + frame * frameSize;
        double sum = 0.0;
        for (unsigned channel = 0; channel < layout.channels; ++channel)
            sum += readSample(p + channel * bytesPerSample, layout);
        // Channels are averaged before quantising, so L = 1.0 and R = 0.0 give 0.5, which becomes
        // 16384 and then exactly 0.5.
        audio.samples[frame] = toSixteenBitResolution(sum / layout.channels);
    }
    return true;
}

// An empty vector fails the length check before any bytes are read.
bool decodeWav(const std::vector<std::uint8_t>& bytes, WavAudio& audio, std::string& error) {
    return decodeWav(bytes.data(), bytes.size(), audio, error);
}

}  // namespace velto
