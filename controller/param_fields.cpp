#include "controller/param_fields.h"

#include "formats/json_write.h"
#include "params/param_convert.h"

namespace velto {

void appendParamFields(std::string& text, const velto_param_desc& row, double normalized) {
    text += "\"path\":";
    jsonAppendQuoted(text, row.path);
    text += ",\"value\":";
    jsonAppendNumber(text, paramToPlain(row, normalized));
    text += ",\"normalized\":";
    jsonAppendNumber(text, normalized);
}

}  // namespace velto
