// Which of a phrase's notes the chosen board can play. A board has tines for
// some pitches only; the others sound nothing, which surprises a user playing
// a melody written for a bigger instrument, so the tool says so.
#pragma once

#include <string>
#include <vector>

#include "demo_phrase.h"

namespace velto::render {

struct BoardCoverage {
    int board = 0;
    int noteCount = 0;                  // note-ons in the phrase
    int silentCount = 0;                // note-ons without a tine on the board
    std::vector<int> silentPitches;     // each pitch once, ascending
    std::vector<int> boardsPlayingAll;  // boards with a tine for every note
};

BoardCoverage checkBoardCoverage(const Phrase& phrase, int board);

// Empty when every note has a tine; else one line saying how many notes were
// silent, which pitches, and which board would play them all.
std::string describeCoverage(const BoardCoverage& coverage);

}  // namespace velto::render
