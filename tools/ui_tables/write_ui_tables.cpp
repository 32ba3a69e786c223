// Writes the editor page's tables from the plug-in's own: for every board, the
// notes that have a tine, exactly as the synthesis kernel builds them, and the
// parameter table's ranges, defaults, units and option labels. The page can
// then never draw a tine the instrument lacks or a range the host does not use.
//
//   write_ui_tables <output.js>
#include <cstdio>
#include <string>
#include <string_view>

#include "formats/json_write.h"
#include "kalimba_processor.h"
#include "params/param_convert.h"
#include "params/param_table.h"

namespace {

// The kernel's own rule for which notes a board has, in ascending order.
std::string boardNotes(int board) {
    std::string notes;
    for (int note = 0; note < velto::kernel::MODAL_STRUCK_MAX_NOTES; ++note) {
        if (!velto::kernel::boardHasTine(board, note)) continue;
        if (!notes.empty()) notes += ',';
        notes += std::to_string(note);
    }
    return notes;
}

std::string number(double value) {
    std::string text;
    velto::jsonAppendNumber(text, value);
    return text;
}

std::string quoted(std::string_view text) {
    std::string out;
    velto::jsonAppendQuoted(out, text);
    return out;
}

// Appends `"key":value` (with a comma before all but the first member).
void member(std::string& text, const char* key, const std::string& value, bool first = false) {
    if (!first) text += ',';
    text += quoted(key);
    text += ':';
    text += value;
}

std::string paramRow(const velto::velto_param_desc& row) {
    const char* kinds[] = {"continuous", "list", "toggle"};
    std::string options = "[";
    for (int i = 0; i < row.optionCount; ++i) {
        if (i > 0) options += ',';
        options += quoted(row.options[i]);
    }
    options += ']';
    std::string text = "  {";
    member(text, "path", quoted(row.path), true);
    member(text, "name", quoted(row.name));
    member(text, "group", quoted(row.group));
    member(text, "kind", quoted(kinds[row.kind]));
    member(text, "min", number(row.min));
    member(text, "max", number(row.max));
    member(text, "step", number(row.step));
    member(text, "defaultValue", number(row.defaultPlain));
    member(text, "units", quoted(row.units));
    member(text, "options", options);
    text += "},\n";
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_ui_tables <output.js>\n");
        return 2;
    }
    const velto::velto_param_desc& boardRow = velto::VELTO_PARAMS[velto::findParamByPath("kalimba.layout")];
    std::string text = "// Generated from the synthesis kernel's tables at build time; do not edit.\n";
    text += "window.VeltoBoards = [\n";
    for (int board = 0; board < boardRow.optionCount; ++board) {
        const std::string notes = boardNotes(board);
        if (notes.empty()) {
            std::fprintf(stderr, "write_ui_tables: board %d has no tines\n", board);
            return 1;
        }
        text += "  {";
        member(text, "index", std::to_string(board), true);
        member(text, "name", quoted(boardRow.options[board]));
        member(text, "notes", "[" + notes + "]");
        text += "},\n";
    }
    text += "];\nwindow.VeltoParams = [\n";
    for (const velto::velto_param_desc& row : velto::VELTO_PARAMS) text += paramRow(row);
    text += "];\n";
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return (std::fclose(out) == 0 && written) ? 0 : 1;
}
