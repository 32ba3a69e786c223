#include "board_coverage.h"

#include <algorithm>
#include <set>

#include "kernel/kalimba_processor.h"
#include "params/param_table.h"

namespace velto::render {
namespace {

const char* boardName(int board) { return VELTO_PARAMS[1].options[board]; }

// Scientific pitch notation with middle C (MIDI 60) as C4.
std::string pitchName(int pitch) {
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return std::string(names[pitch % 12]) + std::to_string(pitch / 12 - 1) + " (" + std::to_string(pitch) + ")";
}

bool boardPlaysAll(int board, const std::set<int>& pitches) {
    return std::all_of(pitches.begin(), pitches.end(),
                       [board](int pitch) { return kernel::boardHasTine(board, pitch); });
}

}  // namespace

BoardCoverage checkBoardCoverage(const Phrase& phrase, int board) {
    BoardCoverage coverage;
    coverage.board = board;
    std::set<int> pitches;
    std::set<int> silent;
    for (const PhraseEvent& event : phrase.events) {
        if (!event.noteOn) continue;
        const int pitch = static_cast<int>(event.note);
        ++coverage.noteCount;
        pitches.insert(pitch);
        if (!kernel::boardHasTine(board, pitch)) {
            ++coverage.silentCount;
            silent.insert(pitch);
        }
    }
    coverage.silentPitches.assign(silent.begin(), silent.end());
    for (int candidate = 0; candidate < kernel::KALIMBA_LAYOUT_COUNT; ++candidate) {
        if (boardPlaysAll(candidate, pitches)) coverage.boardsPlayingAll.push_back(candidate);
    }
    return coverage;
}

std::string describeCoverage(const BoardCoverage& coverage) {
    if (coverage.silentCount == 0) return {};
    std::string line = std::to_string(coverage.silentCount) + " of " + std::to_string(coverage.noteCount) +
                       " notes have no tine on the board \"" + boardName(coverage.board) + "\" and stayed silent: ";
    for (size_t i = 0; i < coverage.silentPitches.size(); ++i) {
        line += (i == 0 ? "" : ", ") + pitchName(coverage.silentPitches[i]);
    }
    const std::vector<int>& boards = coverage.boardsPlayingAll;
    if (boards.empty()) return line + "; no board has a tine for every note of this phrase";
    line += boards.size() == 1 ? "; this board plays them all: " : "; these boards play them all: ";
    for (size_t i = 0; i < boards.size(); ++i) {
        line += std::string(i == 0 ? "" : ", ") + "--set \"kalimba.layout=" + boardName(boards[i]) + "\"";
    }
    return line;
}

}  // namespace velto::render
