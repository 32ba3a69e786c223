/*
 * Builds bank folders on disk for the loader tests. TempFolder makes a unique directory with
 * mkdtemp and deletes it with all its contents on destruction, and its writes create any parent
 * folders they need. wavFile assembles a little-endian RIFF/WAVE byte image from a WavShape, and
 * wav16 and floatBytes produce the sample bytes it wraps. SampleBank writes a one-asset,
 * one-instrument bank whose manifest entries hash files already on disk, so an asset must be
 * written before its entry is made.
 */
#include "bank_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "banks/sha256.h"

namespace velto::test {

namespace fs = std::filesystem;

// mkdtemp replaces the trailing XXXXXX in place, so the buffer becomes the created path. Failure
// aborts because no test can run without the folder.
TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "velto-banks-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
}

// Owner permissions are added back first so that remove_all is not blocked by folders whose
// permissions a test took away. Both calls take an error_code, so the destructor never throws.
TempFolder::~TempFolder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void TempFolder::write(const std::string& relative, const std::string& bytes) const {
    const fs::path target = file(relative);
    fs::create_directories(target.parent_path());
    // The temporary stream is flushed and closed at the end of the statement. A failed open writes
    // nothing and reports nothing.
    std::ofstream(target, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::write(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
    write(relative, std::string(bytes.begin(), bytes.end()));
}

namespace {

// Low byte first: 0x1234 is written as 0x34 then 0x12.
void put16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

void putId(std::vector<std::uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

}  // namespace

std::vector<std::uint8_t> wavFile(const WavShape& shape, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> fmt;
    put16(fmt, shape.extensible ? 0xFFFE : shape.formatTag);
    put16(fmt, shape.channels);
    put32(fmt, shape.sampleRate);
    // Integer division truncates, so the default mono 16-bit shape gives 2 bytes per frame and a
    // byte rate of 88200.
    const std::uint32_t blockAlign = shape.channels * (shape.bitsPerSample / 8u);
    put32(fmt, shape.sampleRate * blockAlign);
    put16(fmt, static_cast<std::uint16_t>(blockAlign));
    put16(fmt, shape.bitsPerSample);
    // The extension appends 24 bytes, making the fmt body 40 bytes instead of 16.
    if (shape.extensible) {
        put16(fmt, 22);
        put16(fmt, shape.bitsPerSample);
        put32(fmt, 0);
        put16(fmt, shape.formatTag);  // the sub-format GUID begins with the tag
        const std::uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        fmt.insert(fmt.end(), rest, rest + 14);
    }
    std::vector<std::uint8_t> out;
    putId(out, "RIFF");
    // The RIFF size counts everything after itself: "WAVE" (4), the fmt header (8) and body, then
    // the data header (8) and body. A 16-byte fmt with 200 data bytes gives 236.
    put32(out, static_cast<std::uint32_t>(4 + 8 + fmt.size() + 8 + data.size()));
    putId(out, "WAVE");
    putId(out, "fmt ");
    put32(out, static_cast<std::uint32_t>(fmt.size()));
    out.insert(out.end(), fmt.begin(), fmt.end());
    putId(out, "data");
    put32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> wav16(const std::vector<std::int16_t>& frames, std::uint32_t sampleRate) {
    std::vector<std::uint8_t> data;
    // Each signed sample is written through its unsigned bit pattern, two bytes per frame.
    for (const std::int16_t frame : frames) put16(data, static_cast<std::uint16_t>(frame));
    WavShape shape;
    shape.sampleRate = sampleRate;
    return wavFile(shape, data);
}

// Copies each float's bits unchanged through memcpy and writes them little-endian, four bytes per
// sample, ready to be wrapped as a data chunk.
std::vector<std::uint8_t> floatBytes(const std::vector<float>& samples) {
    std::vector<std::uint8_t> data;
    for (const float sample : samples) {
        std::uint32_t bits;
        std::memcpy(&bits, &sample, sizeof bits);
        put32(data, bits);
    }
    return data;
}

std::string sha256Of(const std::vector<std::uint8_t>& bytes) { return sha256Hex(bytes.data(), bytes.size()); }

std::string jsonArray(std::initializer_list<std::string> items) {
    std::string text = "[";
    for (const std::string& item : items) {
        // A length above 1 means an item is already present; an empty list yields "[]".
        if (text.size() > 1) text += ',';
        text += item;
    }
    text += ']';
    return text;
}

SampleBank::SampleBank() {
    std::vector<std::int16_t> frames(100);
    // Frame i holds i*100, so frame 3 is 300, which the loader test reads back as 300/32768.
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<std::int16_t>(i * 100);
    tone = wav16(frames);
    write("tone.wav", tone);
    // The entry is made only after tone.wav is written, because it hashes the file's bytes.
    writeManifest(jsonArray({assetEntry("tone", "tone.wav")}),
                  R"([{"id":"piano","name":"Piano","document":"piano.json"}])");
    writeInstrument("piano.json", R"([{"id":"z1","assetId":"tone"}])");
}

void SampleBank::writeManifest(const std::string& assetTable, const std::string& instruments,
                               const std::string& extraMembers) const {
    std::string manifest = R"({"format":"velto-sound-pack/v1","id":"test-bank","version":"1.2","name":"Test Bank",)";
    manifest += R"("assetTable":)";
    manifest += assetTable;
    manifest += R"(,"instruments":)";
    manifest += instruments;
    // Appended raw after the instruments array, so it must begin with a comma.
    manifest += extraMembers;
    manifest += '}';
    write("bank.json", manifest);
}

void SampleBank::writeInstrument(const std::string& relative, const std::string& zones) const {
    write(relative, R"({"format":"velto-sampler-instrument/v1","zones":)" + zones + "}");
}

std::string SampleBank::assetEntry(const std::string& id, const std::string& relative) const {
    // A missing file reads as no bytes, giving size 0 and the hash of empty input.
    std::ifstream in(file(relative), std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return R"({"id":")" + id + R"(","path":")" + relative + R"(","sha256":")" + sha256Of(bytes) + R"(","bytes":)" +
           std::to_string(bytes.size()) + "}";
}

}  // namespace velto::test
