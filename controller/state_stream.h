// Reading and writing a state document through a host's stream. The document
// is the stream's whole content: no header, length or terminator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pluginterfaces/base/ibstream.h"

namespace velto {

// Far above the largest document the plug-in writes (64 CC bindings, 256 pad
// overrides with the longest ids and a bank reference stay below 512 KiB), and
// room for a producer's opaque authored bytes; a longer stream is no state of
// ours and is refused before it costs more memory.
inline constexpr std::size_t kMaxStateStreamBytes = 2 * 1024 * 1024;

enum class StateStreamRead {
    complete,  // the text holds what the stream gave
    tooLong,   // the stream held more than kMaxStateStreamBytes
};

// Appends the stream's bytes to `text` in pieces of 4096 bytes until a read
// fails, gives nothing or gives less than a whole piece. May throw
// std::bad_alloc.
inline StateStreamRead readStateStream(Steinberg::IBStream& stream, std::string& text) {
    constexpr Steinberg::int32 kPiece = 4096;
    char piece[kPiece];
    for (;;) {
        Steinberg::int32 got = 0;
        if (stream.read(piece, kPiece, &got) != Steinberg::kResultOk || got <= 0) return StateStreamRead::complete;
        if (text.size() + static_cast<std::size_t>(got) > kMaxStateStreamBytes) return StateStreamRead::tooLong;
        text.append(piece, static_cast<std::size_t>(got > kPiece ? kPiece : got));
        if (got < kPiece) return StateStreamRead::complete;
    }
}

// Writes the whole text in one call. A stream that takes fewer bytes than it
// was given has not stored the state, so that counts as a failure.
inline Steinberg::tresult writeStateStream(Steinberg::IBStream& stream, std::string_view text) {
    Steinberg::int32 written = -1;
    const Steinberg::tresult result =
        stream.write(const_cast<char*>(text.data()), static_cast<Steinberg::int32>(text.size()), &written);
    if (result != Steinberg::kResultOk) return result;
    return written >= 0 && static_cast<std::size_t>(written) < text.size() ? Steinberg::kResultFalse : result;
}

}  // namespace velto
