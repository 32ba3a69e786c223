#include "midi_phrase.h"

#include "smf_structure.h"

#include <smf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

namespace velto::render {
namespace {

// Long enough for the slowest factory preset's release to fade.
constexpr double RING_OUT_SECONDS = 2.0;

constexpr unsigned char NOTE_OFF = 0x80;
constexpr unsigned char NOTE_ON = 0x90;

struct SmfDeleter {
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

bool readFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path + ": " + ec.message();
        return false;
    }
    if (size > static_cast<std::uintmax_t>(MAX_MIDI_FILE_BYTES)) {
        error = path + " is larger than the " + std::to_string(MAX_MIDI_FILE_BYTES) + " bytes a MIDI file may have";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file.good() && !file.eof()) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// A note event of the file on any channel (the instrument plays every channel
// alike), or false for everything else (meta events, controllers, system
// messages, damaged events).
bool noteEventOf(const smf_event_t& event, double sampleRate, PhraseEvent& out) {
    if (event.midi_buffer == nullptr || event.midi_buffer_length < 3 || smf_event_is_metadata(&event)) return false;
    const unsigned char status = event.midi_buffer[0] & 0xF0;
    if (status != NOTE_ON && status != NOTE_OFF) return false;
    const unsigned note = event.midi_buffer[1] & 0x7F;
    const unsigned velocity = event.midi_buffer[2] & 0x7F;
    const bool on = status == NOTE_ON && velocity > 0;
    out = {static_cast<int64_t>(std::llround(event.time_seconds * sampleRate)), on, note, on ? velocity / 127.0 : 0.0};
    return std::isfinite(event.time_seconds) && event.time_seconds >= 0;
}

}  // namespace

bool loadMidiPhrase(const std::string& path, double sampleRate, Phrase& phrase, std::string& error) {
    std::vector<unsigned char> bytes;
    if (!readFile(path, bytes, error)) return false;
    std::string reason;
    if (!checkSmfStructure(bytes, reason)) {
        error = path + " is not a readable Standard MIDI File: " + reason;
        return false;
    }
    const std::unique_ptr<smf_t, SmfDeleter> smf(smf_load_from_memory(bytes.data(), static_cast<int>(bytes.size())));
    if (smf == nullptr) {
        error = path + " is not a readable Standard MIDI File";
        return false;
    }

    phrase = Phrase{sampleRate, 0, {}};
    double lastSeconds = 0;
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
        PhraseEvent note{};
        if (!noteEventOf(*event, sampleRate, note)) continue;
        if (event->time_seconds + RING_OUT_SECONDS > MAX_MIDI_SECONDS) {
            error = path + " lasts longer than the " + std::to_string(static_cast<int>(MAX_MIDI_SECONDS)) +
                    " seconds the renderer accepts";
            return false;
        }
        lastSeconds = std::max(lastSeconds, event->time_seconds);
        phrase.events.push_back(note);
    }
    if (phrase.events.empty()) {
        error = path + " holds no notes";
        return false;
    }
    sortPhraseEvents(phrase.events);
    phrase.frames = static_cast<int64_t>(std::llround((lastSeconds + RING_OUT_SECONDS) * sampleRate));
    return true;
}

}  // namespace velto::render
