/*
 * Checks the note and recipe tables that rebuildKalimbaTables derives from the family, layout and
 * decay settings. The per-note cases cover board membership, recipe choice, per-mode gains and the
 * -1 end marker, and pitch is checked against equal temperament. The per-recipe cases cover
 * partial ratios, amplitudes and decays, including the doubled modes of family 1 and the scaling
 * applied by the decay multiplier. The last tests cover prepare's accepted configuration, factory
 * defaults and the tail time set by family.
 */
#include <cmath>
#include <vector>

#include "kernel_test_support.h"

namespace velto::kernel::test {
namespace {

// Gathers the MIDI note of each built table entry in table order.
std::vector<int> notesOf(const KernelState& state) {
    std::vector<int> notes;
    for (int e = 0; e < state.modal.noteEntryCount; ++e) notes.push_back(state.modal.noteMidi[e]);
    return notes;
}

// Inclusive on both ends, so range(36, 96) yields 61 notes.
std::vector<int> range(int first, int last) {
    std::vector<int> notes;
    for (int n = first; n <= last; ++n) notes.push_back(n);
    return notes;
}

// Expected boards: the 17- and 8-tine diatonic layouts from 60, and an 18-note music-box layout
// from 72.
const std::vector<int> VORADEZ_17 = {60, 62, 64, 65, 67, 69, 71, 72, 74, 76, 77, 79, 81, 83, 84, 86, 88};
const std::vector<int> VORADEZ_8 = {60, 62, 64, 65, 67, 69, 71, 72};
const std::vector<int> MUSIC_BOX_18 = {72, 74, 76, 77, 79, 81, 83, 84, 86, 88, 89, 91, 93, 95, 96, 98, 100, 101};

TEST(KalimbaTables, NoteEntriesFollowFamilyAndBoard) {
    const struct {
        double family;
        double layout;
        std::vector<int> notes;
        int modes;
        int recipe;
    } cases[] = {
        {0, 1, VORADEZ_17, 4, 0},
        {0, 0, range(36, 96), 4, 0},
        {0, 2, VORADEZ_8, 4, 0},
        {0, 3, MUSIC_BOX_18, 4, 0},
        {1, 1, VORADEZ_17, 8, 1},
        {1, 3, MUSIC_BOX_18, 8, 1},
        // Out-of-range and fractional values round halves up, then clamp.
        {0, 7, MUSIC_BOX_18, 4, 0},
        {0, -3, range(36, 96), 4, 0},
        {0, 1.5, VORADEZ_8, 4, 0},
        {0.4, 1, VORADEZ_17, 4, 0},
        {0.5, 1, VORADEZ_17, 8, 1},
        {9, 1, VORADEZ_17, 8, 1},
    };
    for (const auto& c : cases) {
        auto state = preparedState();
        ASSERT_TRUE(setParameter(*state, "kalimba.family", c.family));
        ASSERT_TRUE(setParameter(*state, "kalimba.layout", c.layout));
        rebuildKalimbaTables(*state);
        const ModalStruckState& m = state->modal;
        EXPECT_EQ(notesOf(*state), c.notes) << c.family << "/" << c.layout;
        EXPECT_EQ(m.tablesDirty, 0u);
        for (int e = 0; e < m.noteEntryCount; ++e) {
            EXPECT_EQ(m.noteRecipe[e], c.recipe);
            EXPECT_EQ(m.noteGain[e], 1.0f);
            for (int mode = 0; mode < MODAL_STRUCK_MAX_MODES; ++mode) {
                // Entries are stored MODAL_STRUCK_MAX_MODES wide, and modes past the family's
                // count carry zero gain.
                EXPECT_EQ(m.noteModeGain[e * MODAL_STRUCK_MAX_MODES + mode], mode < c.modes ? 1.0f : 0.0f);
            }
        }
        // The slot just past the last entry holds -1 as an end marker.
        EXPECT_EQ(m.noteMidi[m.noteEntryCount], -1);
    }
}

// The expected values are 440 * 2^((n - 69) / 12) to five decimals and are compared after rounding
// to float. Checking layouts 0 and 3 covers both the 36..96 and 72..101 ranges.
TEST(KalimbaTables, NoteFrequenciesAreQuantisedEqualTemperament) {
    const struct {
        int note;
        double hz;
    } cases[] = {{36, 65.40639}, {60, 261.62557}, {69, 440}, {72, 523.25113}, {96, 2093.00452}, {101, 2793.82585}};
    for (double layout : {0.0, 3.0}) {
        auto state = preparedState();
        ASSERT_TRUE(setParameter(*state, "kalimba.layout", layout));
        rebuildKalimbaTables(*state);
        for (const auto& c : cases) {
            for (int e = 0; e < state->modal.noteEntryCount; ++e) {
                if (state->modal.noteMidi[e] == c.note) {
                    EXPECT_EQ(state->modal.noteFrequency[e], static_cast<float>(c.hz)) << c.note;
                }
            }
        }
    }
}

// One expected partial of a recipe: frequency ratio, amplitude and decay.
struct RecipeMode {
    double ratio;
    double amp;
    double decay;
};

// Recipes share flat arrays, MODAL_STRUCK_MAX_MODES slots per recipe, so mode i of recipe r sits
// at r * MAX + i. The count is asserted first, so a mismatch stops before the loop indexes into
// the arrays.
void expectRecipe(const ModalStruckState& m, int recipe, const std::vector<RecipeMode>& modes) {
    ASSERT_EQ(m.recipeModeCount[recipe], static_cast<int>(modes.size()));
    EXPECT_EQ(m.recipeGain[recipe], 1.0f);
    for (size_t i = 0; i < modes.size(); ++i) {
        const int at = recipe * MODAL_STRUCK_MAX_MODES + static_cast<int>(i);
        EXPECT_EQ(m.recipeModeRatio[at], static_cast<float>(modes[i].ratio)) << recipe << "/" << i;
        EXPECT_EQ(m.recipeModeAmp[at], static_cast<float>(modes[i].amp)) << recipe << "/" << i;
        EXPECT_EQ(m.recipeModeDecay[at], static_cast<float>(modes[i].decay)) << recipe << "/" << i;
    }
}

TEST(KalimbaTables, RecipesClampTheHighestPartialAndAddMusicBoxTwins) {
    auto state = preparedState();
    rebuildKalimbaTables(*state);
    EXPECT_EQ(state->modal.recipeCount, 2);
    expectRecipe(state->modal, 0, {{1, 1, 1.05}, {6.267, 0.32, 13}, {17.55, 0.14, 34}, {32, 0.05, 40}});
    expectRecipe(state->modal, 1,
                 {{1, 1, 1.9},
                  {6.267, 0.46, 16},
                  {17.55, 0.24, 40},
                  {32, 0.09, 40},
                  {1.0035, 0.45, 1.9},
                  {6.28893, 0.207, 16},
                  {17.61143, 0.108, 40},
                  {32, 0.0405, 40}});
}

// The fundamental's decay is divided by the multiplier and the others by its square root. At 2.5:
// 1.05 / 2.5 = 0.42 and 13 / sqrt(2.5) = 8.22192. A multiplier of 0.01 is raised to 0.2 first, so
// it matches the 0.2 row.
TEST(KalimbaTables, DecayMultiplierScalesTheFundamentalLinearlyAndPartialsBySquareRoot) {
    const struct {
        double multiplier;
        double fundamental;
        double partial2;
    } cases[] = {{2.5, 0.42, 8.22192}, {0.2, 5.25, 29.06888}, {0.01, 5.25, 29.06888}};
    for (const auto& c : cases) {
        auto state = preparedState();
        ASSERT_TRUE(setParameter(*state, "tine.decay", c.multiplier));
        rebuildKalimbaTables(*state);
        EXPECT_EQ(state->modal.recipeModeDecay[0], static_cast<float>(c.fundamental)) << c.multiplier;
        EXPECT_EQ(state->modal.recipeModeDecay[1], static_cast<float>(c.partial2)) << c.multiplier;
    }
}

// Only zero inputs, 128 frames, two outputs and a finite positive rate are accepted. A refused
// prepare clears the prepared flag even on a state that was already prepared.
TEST(KalimbaState, PrepareAcceptsOnlyTheOneConfiguration) {
    const PrepareRecord refused[] = {
        {0, 64, 2, RATE}, {0, 128, 1, RATE}, {0, 128, 2, 0}, {1, 128, 2, RATE}, {0, 128, 2, NAN}, {0, 128, 2, INFINITY},
    };
    for (const PrepareRecord& record : refused) {
        auto state = preparedState();
        EXPECT_FALSE(prepare(*state, record));
        EXPECT_FALSE(state->prepared);
    }
    std::unique_ptr<KernelState> fresh = createState();
    EXPECT_FALSE(fresh->prepared);
    // An unprepared state holds 48000 until prepare stores the requested rate.
    EXPECT_EQ(fresh->modal.sampleRate, 48000);
    EXPECT_TRUE(prepare(*fresh, PrepareRecord{0, 128, 2, 44100}));
    EXPECT_EQ(fresh->modal.sampleRate, 44100);
}

// The kernel's defaults differ from the engine's own initial values, for example 12 voices against
// the engine's 10. Reapplying PARAMETER_DEFAULTS to every host slot after changing two settings
// must reproduce the factory vector exactly.
TEST(KalimbaState, FactoryDefaultsEqualTheTenHostDefaultsAppliedThroughSetParameter) {
    auto state = preparedState();
    const ModalStruckState& m = state->modal;
    EXPECT_EQ(m.voiceLimit, 12);
    EXPECT_EQ(state->shape[0], 0);
    EXPECT_EQ(state->shape[1], 1);
    EXPECT_EQ(state->shape[2], 1);
    EXPECT_EQ(m.tablesDirty, 1u);
    const double expected[MODAL_STRUCK_PARAM_COUNT] = {0.5, 0.55, 0,   1,     1.15,       1,   0.4, 0.5,   0.8,
                                                       2,   0.25, 800, 15000, 1801546857, 0.5, 4,   0.018, 8};
    for (int i = 0; i < MODAL_STRUCK_PARAM_COUNT; ++i) EXPECT_EQ(m.params[i], expected[i]) << i;

    const auto factory = m.params;
    ASSERT_TRUE(setParameter(*state, "tine.decay", 2));
    ASSERT_TRUE(setParameter(*state, "body.width", 1));
    for (int slot = 0; slot < PARAMETER_COUNT; ++slot) {
        ASSERT_TRUE(applyParameter(*state, slot, PARAMETER_DEFAULTS[slot]));
    }
    EXPECT_EQ(m.params, factory);
}

// Family rounds to 0 or 1, and 1 selects a 4 s tail instead of 8 s. shape[0] keeps the raw value,
// such as 3 or -1.
TEST(KalimbaState, FamilySetsTheTailTime) {
    const struct {
        double family;
        double tail;
    } cases[] = {{0, 8}, {0.49, 8}, {0.5, 4}, {1, 4}, {3, 4}, {-1, 8}};
    for (const auto& c : cases) {
        auto state = preparedState();
        ASSERT_TRUE(setParameter(*state, "kalimba.family", c.family));
        EXPECT_EQ(state->modal.params[MODAL_STRUCK_PARAM_TAIL_SECONDS], c.tail) << c.family;
        EXPECT_EQ(state->shape[0], c.family);
    }
}

}  // namespace
}  // namespace velto::kernel::test
