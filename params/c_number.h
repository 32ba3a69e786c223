// Reading numbers with a decimal point whatever locale the host process runs
// in: a host may switch to a locale with a decimal comma, while documents and
// typed parameter values always use the point.
#pragma once

namespace velto {

// strtod in the "C" locale: the same forms and the same end pointer. The
// documents accept whatever strtod accepts, which std::from_chars does not: it
// refuses a leading plus sign and leading blanks, reads "0x10" as 0, and reports
// an overflow instead of answering infinity.
double strtodC(const char* text, char** end);

}  // namespace velto
