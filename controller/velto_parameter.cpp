/*
 * Wraps one row of the parameter table as an SDK parameter: the constructor copies the row's name,
 * units, step count and default into the info, and every text and value conversion is handed to
 * the row's own conversion functions through the kept row pointer.
 */
#include "controller/velto_parameter.h"

#include "controller/ascii_text.h"
#include "params/param_convert.h"

namespace velto {

using namespace Steinberg::Vst;

namespace {

// What a typed text may hold; longer input is cut before it is read.
constexpr std::size_t kMaxTypedTextUnits = 255;

}  // namespace

VeltoParameter::VeltoParameter(const velto_param_desc& row) : desc(&row) {
    info.id = row.id;
    asciiToUtf16(row.name, info.title);
    asciiToUtf16(row.name, info.shortTitle);
    asciiToUtf16(row.units, info.units);
    info.stepCount = paramStepCount(row);
    info.defaultNormalizedValue = row.defaultNormalized;
    info.unitId = kRootUnitId;
    // Every parameter is automatable and sits in the root unit; the name serves as both title and
    // short title.
    info.flags = ParameterInfo::kCanAutomate;
    valueNormalized = row.defaultNormalized;
}

VeltoParameter::~VeltoParameter() = default;

void VeltoParameter::toString(ParamValue normalized, String128 text) const {
    if (text == nullptr) return;
    // The text is cut to 128 UTF-16 units, the size of a String128.
    asciiToUtf16(paramToText(*desc, normalized), text, 128);
}

bool VeltoParameter::fromString(const TChar* text, ParamValue& normalized) const {
    if (text == nullptr) return false;
    // Null input gives false; typed text longer than 255 units is cut first, and the row's parser
    // decides whether the rest yields a value.
    return paramFromText(*desc, utf16ToAscii(text, kMaxTypedTextUnits), normalized);
}

ParamValue VeltoParameter::toPlain(ParamValue normalized) const { return paramToPlain(*desc, normalized); }

ParamValue VeltoParameter::toNormalized(ParamValue plain) const { return paramToNormalized(*desc, plain); }

}  // namespace velto
