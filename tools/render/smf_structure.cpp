#include "smf_structure.h"

#include <cstdint>
#include <cstring>

namespace velto::render {
namespace {

constexpr size_t CHUNK_HEADER_BYTES = 8;
constexpr size_t MIN_FILE_HEADER_LENGTH = 6;

uint32_t bigEndian(const unsigned char* bytes, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Reads through the events of one track chunk, [pos, end).
class TrackScanner {
public:
    TrackScanner(const unsigned char* bytes, size_t pos, size_t end) : bytes_(bytes), pos_(pos), end_(end) {}

    bool scan(std::string& reason) {
        while (pos_ < end_) {
            uint32_t delta = 0;
            if (!readVarLen(delta)) return fail(reason, "an event time runs past its track");
            if (pos_ >= end_) return fail(reason, "a track ends inside an event");
            bool endOfTrack = false;
            if (!readEvent(endOfTrack, reason)) return false;
            if (endOfTrack) {
                return pos_ == end_ || fail(reason, "a track goes on after its End Of Track event");
            }
        }
        return fail(reason, "a track has no End Of Track event");
    }

private:
    bool fail(std::string& reason, const char* why) {
        reason = why;
        return false;
    }

    // At most four bytes, as the file format allows.
    bool readVarLen(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4 && pos_ < end_; ++i) {
            const unsigned char byte = bytes_[pos_++];
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }

    bool skip(uint32_t count) {
        if (count > end_ - pos_) return false;
        pos_ += count;
        return true;
    }

    bool readEvent(bool& endOfTrack, std::string& reason) {
        unsigned char status = bytes_[pos_];
        if (status & 0x80) {
            ++pos_;
        } else if (runningStatus_ != 0) {
            status = runningStatus_;
        } else {
            return fail(reason, "a track has data without a status");
        }

        if (status == 0xFF) {
            runningStatus_ = 0;
            if (pos_ >= end_) return fail(reason, "a meta event is cut off");
            const unsigned char type = bytes_[pos_++];
            uint32_t length = 0;
            if (!readVarLen(length) || !skip(length)) return fail(reason, "a meta event runs past its track");
            endOfTrack = type == 0x2F;
            return true;
        }
        if (status == 0xF0 || status == 0xF7) {
            runningStatus_ = 0;
            uint32_t length = 0;
            if (!readVarLen(length) || !skip(length))
                return fail(reason, "a system exclusive event runs past its track");
            return true;
        }
        if (status >= 0xF0) return fail(reason, "a track holds a system message a file cannot carry");

        runningStatus_ = status;
        const uint32_t dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        for (uint32_t i = 0; i < dataBytes; ++i) {
            if (pos_ >= end_ || (bytes_[pos_] & 0x80) != 0) return fail(reason, "a channel message is cut off");
            ++pos_;
        }
        return true;
    }

    const unsigned char* bytes_;
    size_t pos_;
    size_t end_;
    unsigned char runningStatus_ = 0;
};

bool checkHeader(const std::vector<unsigned char>& bytes, size_t& next, std::string& reason) {
    if (bytes.size() < CHUNK_HEADER_BYTES + MIN_FILE_HEADER_LENGTH || std::memcmp(bytes.data(), "MThd", 4) != 0) {
        reason = "no MIDI file header";
        return false;
    }
    const uint32_t length = bigEndian(&bytes[4], 4);
    const uint32_t format = bigEndian(&bytes[8], 2);
    const uint32_t tracks = bigEndian(&bytes[10], 2);
    const uint32_t division = bigEndian(&bytes[12], 2);
    if (length < MIN_FILE_HEADER_LENGTH || length > bytes.size() - CHUNK_HEADER_BYTES) {
        reason = "a damaged MIDI file header";
        return false;
    }
    if (format > 2 || tracks == 0) {
        reason = "an unknown MIDI file format or no tracks";
        return false;
    }
    // The high bit selects SMPTE frame timing, which is not supported.
    if ((division & 0x8000) != 0 || division == 0) {
        reason = "a time division other than ticks per quarter note";
        return false;
    }
    next = CHUNK_HEADER_BYTES + length;
    return true;
}

}  // namespace

bool checkSmfStructure(const std::vector<unsigned char>& bytes, std::string& reason) {
    size_t pos = 0;
    if (!checkHeader(bytes, pos, reason)) return false;
    int tracks = 0;
    while (bytes.size() - pos >= CHUNK_HEADER_BYTES) {
        const uint32_t length = bigEndian(&bytes[pos + 4], 4);
        const size_t start = pos + CHUNK_HEADER_BYTES;
        if (length > bytes.size() - start) {
            reason = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(&bytes[pos], "MTrk", 4) == 0) {
            if (!TrackScanner(bytes.data(), start, start + length).scan(reason)) return false;
            ++tracks;
        }
        pos = start + length;
    }
    if (tracks == 0) {
        reason = "no track";
        return false;
    }
    return true;
}

}  // namespace velto::render
