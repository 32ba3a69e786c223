// A structural check of a Standard MIDI File held in memory: the header, the
// chunk lengths, and every event of every track lying inside its chunk, each
// track closed by its End Of Track event. libsmf aborts the process on some
// damaged tracks and leaks on some refused headers, so a file is handed to it
// only after passing this check.
#pragma once

#include <string>
#include <vector>

namespace velto::render {

// True when the file is sound; otherwise false with `reason` saying why.
bool checkSmfStructure(const std::vector<unsigned char>& bytes, std::string& reason);

}  // namespace velto::render
