// A parameter's value as the page reads it, in every message that carries one.
#pragma once

#include <string>

#include "params/param_table.h"

namespace velto {

// Appends "path":P,"value":PLAIN,"normalized":N, without braces.
void appendParamFields(std::string& text, const velto_param_desc& row, double normalized);

}  // namespace velto
