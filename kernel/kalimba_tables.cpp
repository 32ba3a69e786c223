// Processor state creation, the instrument and board data, and the recipe and
// note tables built from them.
#include <algorithm>
#include <cmath>
#include <new>

#include "kalimba_processor.h"
#include "kernel_math.h"

namespace velto::kernel {
namespace {

// Partials of a bar clamped at one end; amplitudes and decay rates per family,
// family 0 ("Voradez") first, then family 1 ("Music Box").
constexpr double PARTIAL_RATIO[PARTIAL_COUNT] = {1, 6.267, 17.55, 34.39};
constexpr double PARTIAL_AMP[2 * PARTIAL_COUNT] = {1, 0.32, 0.14, 0.05, 1, 0.46, 0.24, 0.09};
constexpr double PARTIAL_DECAY[2 * PARTIAL_COUNT] = {1.05, 13, 34, 78, 1.9, 16, 40, 88};

// Boards: 0 "Chromatic", 1 "Voradez 17", 2 "Voradez 8", 3 "Music Box 18".
constexpr int TINE_COUNT[KALIMBA_LAYOUT_COUNT] = {25, 17, 8, 18};
constexpr int LAYOUT_LOWEST[KALIMBA_LAYOUT_COUNT] = {36, 60, 60, 72};
constexpr int LAYOUT_HIGHEST[KALIMBA_LAYOUT_COUNT] = {96, 88, 72, 101};
constexpr int LAYOUT_CHROMATIC[KALIMBA_LAYOUT_COUNT] = {1, 0, 0, 0};
constexpr int TINE_MIDI[KALIMBA_LAYOUT_COUNT][MAX_TINES] = {
    {60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84},
    {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88},
    {60, 62, 64, 65, 67, 69, 71, 72},
    {72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93, 95, 96, 98, 100, 101},
};

constexpr int FAMILY_RECIPES = 2;

// Family flag 1 means "Music Box": any family value that rounds to 1 or more.
int familyFlag(const KernelState& state) { return roundHalfUp(state.shape[0]) >= 1 ? 1 : 0; }

int boardIndex(const KernelState& state) {
    return static_cast<int>(clampTo(roundHalfUp(state.shape[1]), 0, KALIMBA_LAYOUT_COUNT - 1));
}

void clearTables(ModalStruckState& m) {
    m.recipeCount = 0;
    m.noteEntryCount = 0;
    m.recipeModeCount.fill(0);
    m.recipeGain.fill(0);
    m.recipeModeRatio.fill(0);
    m.recipeModeAmp.fill(0);
    m.recipeModeDecay.fill(0);
    m.noteMidi.fill(-1);
    m.noteFrequency.fill(0);
    m.noteRecipe.fill(0);
    m.noteGain.fill(0);
    m.noteModeGain.fill(0);
}

// Recipe i is family i: four partials, and for the music box four detuned,
// quieter twins after them. The fundamental's decay scales with 1/multiplier,
// the other partials' with 1/sqrt(multiplier).
void buildRecipe(ModalStruckState& m, int i, double decayMultiplier) {
    const int modes = (i == 0) ? PARTIAL_COUNT : 2 * PARTIAL_COUNT;
    m.recipeModeCount[i] = std::min(MODAL_STRUCK_MAX_MODES, std::max(0, modes));
    m.recipeGain[i] = static_cast<float>(clampTo(quantise(1), 0, 4));
    m.recipeCount = std::max(m.recipeCount, i + 1);
    for (int L = 0; L < modes; ++L) {
        const bool twin = L >= PARTIAL_COUNT;
        const int b = twin ? L - PARTIAL_COUNT : L;
        double ratio = PARTIAL_RATIO[b];
        double amp = PARTIAL_AMP[b + PARTIAL_COUNT * i];
        if (twin) {
            ratio *= MUSIC_BOX_TWIN_DETUNE;
            amp *= MUSIC_BOX_TWIN_AMP;
        }
        const double decay = PARTIAL_DECAY[b + PARTIAL_COUNT * i] /
                             (PARTIAL_RATIO[b] == 1 ? decayMultiplier : std::sqrt(decayMultiplier));
        const int at = i * MODAL_STRUCK_MAX_MODES + L;
        m.recipeModeRatio[at] = static_cast<float>(clampTo(quantise(ratio), 0.001, 32));
        m.recipeModeAmp[at] = static_cast<float>(clampTo(quantise(amp), 0, 4));
        m.recipeModeDecay[at] = static_cast<float>(clampTo(quantise(decay), 0.001, 40));
    }
}

void buildNoteEntries(ModalStruckState& m, int family, int board) {
    const int modes = (family == 1) ? 2 * PARTIAL_COUNT : PARTIAL_COUNT;
    int q = 0;
    for (int note = 0; note < MODAL_STRUCK_MAX_NOTES; ++note) {
        if (!boardHasTine(board, note)) continue;
        m.noteMidi[q] = note;
        m.noteFrequency[q] = static_cast<float>(clampTo(quantise(440 * std::pow(2.0, (note - 69) / 12.0)), 1, 24000));
        m.noteRecipe[q] = std::min(m.recipeCount - 1, std::max(0, family));
        m.noteGain[q] = static_cast<float>(clampTo(quantise(1), 0, 4));
        for (int mode = 0; mode < MODAL_STRUCK_MAX_MODES; ++mode) {
            m.noteModeGain[q * MODAL_STRUCK_MAX_MODES + mode] = (mode < modes) ? 1.0f : 0.0f;
        }
        m.noteEntryCount = std::max(m.noteEntryCount, q + 1);
        ++q;
    }
}

}  // namespace

bool boardHasTine(int board, int note) {
    if (note < LAYOUT_LOWEST[board] || note > LAYOUT_HIGHEST[board]) return false;
    if (LAYOUT_CHROMATIC[board] == 1) return true;
    const int* row = TINE_MIDI[board];
    return std::find(row, row + TINE_COUNT[board], note) != row + TINE_COUNT[board];
}

std::unique_ptr<KernelState> createState() {
    std::unique_ptr<KernelState> state(new (std::nothrow) KernelState);
    if (!state) return nullptr;
    state->mix[0] = state->mix[1] = 0;
    state->shape[0] = state->shape[1] = state->shape[2] = 0;
    state->prepared = false;
    initModalStruckState(state->modal, 48000);
    applyKalimbaFactoryDefaults(*state);
    return state;
}

bool prepare(KernelState& state, const PrepareRecord& record) {
    state.prepared = false;
    const bool accepted = std::isfinite(record.sampleRate) && record.sampleRate > 0 &&
                          record.maxFrames == KALIMBA_MAX_FRAMES && record.inputChannels == 0 &&
                          record.outputChannels == 2;
    if (!accepted) return false;
    initModalStruckState(state.modal, record.sampleRate);
    applyKalimbaFactoryDefaults(state);
    state.prepared = true;
    return true;
}

void applyFamilyTail(KernelState& state) {
    setModalStruckV2Param(state.modal, MODAL_STRUCK_PARAM_TAIL_SECONDS, familyFlag(state) == 1 ? 4 : 8);
}

void applyKalimbaFactoryDefaults(KernelState& state) {
    ModalStruckState& m = state.modal;
    m.voiceLimit = std::min(MODAL_STRUCK_MAX_VOICES, std::max(10, KALIMBA_VOICE_COUNT));
    state.shape[0] = 0;
    state.shape[1] = 1;
    state.shape[2] = 1;
    // Each min/max pair is set minimum first, so neither end is clamped by the other.
    constexpr struct {
        int index;
        double value;
    } FACTORY[] = {
        {0, 0.5},
        {MODAL_STRUCK_PARAM_SIZE, 1},
        {MODAL_STRUCK_PARAM_VELOCITY_GAIN_EXPONENT, 2},
        {MODAL_STRUCK_PARAM_VELOCITY_HARDNESS_COUPLING, 0.25},
        {MODAL_STRUCK_PARAM_NOISE_CUTOFF_MIN_HZ, 800},
        {MODAL_STRUCK_PARAM_NOISE_CUTOFF_MAX_HZ, 15000},
        {MODAL_STRUCK_PARAM_NOISE_SEED, 1801546857},
        {MODAL_STRUCK_PARAM_EXCITE_MIN_MS, 0.5},
        {MODAL_STRUCK_PARAM_EXCITE_MAX_MS, 4},
        {MODAL_STRUCK_PARAM_BASE_GAIN, 0.018},
        {MODAL_STRUCK_PARAM_HARDNESS, 0.55},
        {MODAL_STRUCK_PARAM_NOISE, 0},
        {MODAL_STRUCK_PARAM_DECAY_SCALE, 1},
        {MODAL_STRUCK_PARAM_DAMPING, 1.15},
        {MODAL_STRUCK_PARAM_STEREO_WIDTH, 0.4},
        {MODAL_STRUCK_PARAM_RELEASE, 0.5},
        {MODAL_STRUCK_PARAM_MASTER, 0.8},
    };
    for (const auto& p : FACTORY) setModalStruckV2Param(m, p.index, p.value);
    applyFamilyTail(state);
    m.tablesDirty = 1;
}

void rebuildKalimbaTables(KernelState& state) {
    ModalStruckState& m = state.modal;
    clearTables(m);
    const double decayMultiplier = std::max(0.05, state.shape[2]);
    for (int i = 0; i < FAMILY_RECIPES; ++i) buildRecipe(m, i, decayMultiplier);
    buildNoteEntries(m, familyFlag(state), boardIndex(state));
    m.tablesDirty = 0;
}

}  // namespace velto::kernel
