/*
 * Turns an instrument document's zones array into the staged bank in three passes that must run in
 * order. First, each asset named by an object zone is checked against the verified table and
 * decoded once into a map keyed by asset id. Next, each decoded asset is appended once to the
 * shared float arena, and its offset is recorded. Finally, each object zone becomes a StagedZone
 * that reads its asset's offset and frame count from that map. Non-object zones are skipped the
 * same way in every pass, so the later map look-ups always find their asset.
 */
#include "banks/bank_zones.h"

#include <algorithm>
#include <limits>

#include "banks/bank_fields.h"
#include "banks/wav_decode.h"

namespace velto {

namespace {

// Decoded audio plus where it landed in the arena; placed stops an asset shared by several zones
// from being copied into the arena twice.
struct ArenaAsset {
    WavAudio audio;
    std::uint32_t offset = 0;
    bool placed = false;
};

using DecodedAssets = std::map<std::string, ArenaAsset>;

bool decodeUsedAssets(const JsonValue& zones, const VerifiedAssets& assets, DecodedAssets& decoded,
                      RuntimeBankLoad& load) {
    for (const JsonValue& zone : zones.array) {
        if (!zone.isObject()) continue;
        const std::string assetId = stringField(zone, "assetId");
        const auto verified = assets.find(assetId);
        if (assetId.empty() || verified == assets.end())
            return failBankLoad(load, kRuntimeBankMalformed,
                                "zone \"" + stringField(zone, "id") + "\" names asset \"" + assetId +
                                    "\" which the assetTable does not declare");
        // A second zone on the same asset reuses the first decode.
        if (decoded.count(assetId) != 0) continue;
        std::string error;
        ArenaAsset& asset = decoded[assetId];
        if (!decodeWav(verified->second, asset.audio, error))
            return failBankLoad(load, kRuntimeBankUnsupportedCodec, "asset \"" + assetId + "\": " + error);
    }
    return true;
}

// Zones address the arena with 32-bit frame offsets, so an arena can never
// grow past what they can address, whatever limit was asked for.
std::size_t effectiveArenaLimit(std::size_t requested) {
    const std::size_t addressable = std::numeric_limits<std::uint32_t>::max();
    return requested == 0 ? addressable : std::min(requested, addressable);
}

bool layOutArena(const JsonValue& zones, DecodedAssets& decoded, std::size_t arenaFrameLimit, RuntimeBankLoad& load) {
    std::vector<float>& arena = load.bank.samples;
    const std::size_t limit = effectiveArenaLimit(arenaFrameLimit);
    for (const JsonValue& zone : zones.array) {
        if (!zone.isObject()) continue;
        ArenaAsset& asset = decoded.at(stringField(zone, "assetId"));
        if (asset.placed) continue;
        // Compares against the room left rather than the sum, so nothing overflows; arena.size()
        // never exceeds limit because every append passed this check. E.g. limit 100, arena 80,
        // asset 30: 30 > 20 fails and reports 110 frames needed.
        if (asset.audio.samples.size() > limit - arena.size()) {
            const std::size_t needed = arena.size() + asset.audio.samples.size();
            return failBankLoad(load, kRuntimeBankTooLarge,
                                "bank needs " + std::to_string(needed) + " arena frames, the kernel published " +
                                    std::to_string(limit));
        }
        asset.offset = static_cast<std::uint32_t>(arena.size());
        asset.placed = true;
        arena.insert(arena.end(), asset.audio.samples.begin(), asset.audio.samples.end());
    }
    return true;
}

void applyPlaybackWindow(const JsonValue& zone, StagedZone& staged, std::uint32_t& start) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t frame;
    // A start frame at or past the asset's end is ignored. E.g. 1000 frames, startFrame 200,
    // endFrame 700: playFrames goes 1000, then 800, then min(500, 800) = 500; an endFrame not
    // after the start is ignored.
    if (frameField(zone, "startFrame", kMax, frame) && frame < staged.assetFrames) {
        start = static_cast<std::uint32_t>(frame);
        staged.playFrames -= start;
    }
    if (frameField(zone, "endFrame", kMax, frame) && frame > start)
        staged.playFrames = static_cast<std::uint32_t>(std::min<std::uint64_t>(frame - start, staged.playFrames));
    staged.playStart = staged.assetOffset + start;
}

void applyVoicing(const JsonValue& zone, StagedZone& staged) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    // These fallbacks match StagedZone's own member defaults.
    staged.lowKey = keyField(zone, "lowKey", 0);
    staged.highKey = keyField(zone, "highKey", 127);
    staged.rootKey = keyField(zone, "rootKey", 60);
    staged.lowVelocity = keyField(zone, "lowVelocity", 0);
    staged.highVelocity = keyField(zone, "highVelocity", 127);
    staged.gain = numberField(zone, "gain", 1.0);
    staged.pan = numberField(zone, "pan", 0.0);
    staged.fineTuneCents = numberField(zone, "fineTuneCents", 0.0);
    staged.attackSeconds = numberField(zone, "attackSeconds", 0.001);
    staged.releaseSeconds = numberField(zone, "releaseSeconds", 0.05);
    staged.filterCutoffHz = numberField(zone, "filterCutoffHz", 0.0);
    staged.filterResonance = numberField(zone, "filterResonance", 0.0);
    // Only a JSON boolean overrides; any other value leaves the defaults keyTracking 1 and reverse
    // false.
    if (const JsonValue* tracking = zone.find("keyTracking"); tracking != nullptr && tracking->isBool())
        staged.keyTracking = tracking->boolean ? 1 : 0;
    if (const JsonValue* reverse = zone.find("reverse"); reverse != nullptr && reverse->isBool())
        staged.reverse = reverse->boolean;
    staged.roundRobinGroup =
        static_cast<std::uint32_t>(unsignedFromNumber(numberField(zone, "roundRobinGroup", 0), kMax));
    staged.chokeGroup = static_cast<std::uint32_t>(unsignedFromNumber(numberField(zone, "chokeGroup", 0), kMax));
    staged.trigger = triggerCode(stringField(zone, "trigger", "attack"));
}

// A forward loop is kept only when it lies inside the playback window.
void applyLoop(const JsonValue& zone, StagedZone& staged, std::uint32_t start) {
    if (stringField(zone, "loopMode", "none") != "forward") return;
    constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::uint64_t loopStart, loopEnd;
    if (!frameField(zone, "loopStartFrame", kMax, loopStart) || !frameField(zone, "loopEndFrame", kMax, loopEnd))
        return;
    // The raw frames are recorded even when the checks below then reject the loop.
    staged.loopStartFrame = static_cast<std::int32_t>(loopStart);
    staged.loopEndFrame = static_cast<std::int32_t>(loopEnd);
    // Rejects a loop starting before the playback start, an empty or reversed loop, or one ending
    // past the window. E.g. start 200, playFrames 500, loop 300 to 600: 400 <= 500 passes and the
    // loop becomes 100 to 400 relative to playStart.
    if (loopStart < start || loopStart >= loopEnd || loopEnd - start > staged.playFrames) return;
    staged.loopEnabled = 1;
    staged.loopStart = static_cast<std::uint32_t>(loopStart - start);
    staged.loopEnd = static_cast<std::uint32_t>(loopEnd - start);
    const auto crossfade =
        static_cast<std::uint32_t>(unsignedFromNumber(numberField(zone, "loopCrossfadeFrames", 0), kMax));
    staged.loopCrossfadeFrames = static_cast<std::int32_t>(crossfade);
    // A crossfade longer than the loop becomes 0, while loopCrossfadeFrames keeps the requested
    // value.
    staged.loopCrossfade = crossfade <= staged.loopEnd - staged.loopStart ? crossfade : 0;
}

StagedZone stageZone(const JsonValue& zone, const ArenaAsset& asset) {
    StagedZone staged;
    staged.id = stringField(zone, "id");
    staged.assetOffset = asset.offset;
    staged.assetFrames = static_cast<std::uint32_t>(asset.audio.samples.size());
    staged.playFrames = staged.assetFrames;
    staged.sampleRate = asset.audio.sampleRate;
    std::uint32_t start = 0;
    // The window pass must come before the loop pass, which reads start and the trimmed
    // playFrames.
    applyPlaybackWindow(zone, staged, start);
    applyVoicing(zone, staged);
    applyLoop(zone, staged, start);
    return staged;
}

}  // namespace

bool stageZones(const JsonValue& zones, const VerifiedAssets& assets, std::size_t arenaFrameLimit,
                RuntimeBankLoad& load) {
    DecodedAssets decoded;
    if (!decodeUsedAssets(zones, assets, decoded, load)) return false;
    // A failed layout resets the partly filled bank; a decode failure returns before anything is
    // written to it.
    if (!layOutArena(zones, decoded, arenaFrameLimit, load)) {
        load.bank = StagedBank{};
        return false;
    }
    for (const JsonValue& zone : zones.array)
        if (zone.isObject()) load.bank.zones.push_back(stageZone(zone, decoded.at(stringField(zone, "assetId"))));
    // The bank takes the first zone's sample rate, falling back to 48000 when there are no zones
    // or that rate is 0.
    const double firstRate = load.bank.zones.empty() ? 0.0 : load.bank.zones.front().sampleRate;
    load.bank.sampleRate = firstRate != 0.0 ? firstRate : 48000.0;
    // Fails when the array held no object zones or every used asset decoded to zero frames.
    if (load.bank.zones.empty() || load.bank.samples.empty()) {
        load.bank = StagedBank{};
        return failBankLoad(load, kRuntimeBankMalformed, "bank staged no zones or no samples");
    }
    return true;
}

}  // namespace velto
