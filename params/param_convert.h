// Conversions between the three forms of a parameter value: normalized (0..1,
// what the host automates), plain (the physical value the synthesis uses) and
// display text. Every component converts through these so that all of them
// agree to the last bit.
#pragma once

#include <string>
#include <string_view>

#include "params/param_table.h"

namespace velto {

// Normalized to plain. Lists give an option index (as a double), toggles 0 or
// 1, continuous rows min + n * (max - min) with step rounding.
double paramToPlain(const velto_param_desc& desc, double normalized);

// Plain to normalized, clamped to 0..1 and never extrapolated; no step rounding.
double paramToNormalized(const velto_param_desc& desc, double plain);

// Same rule as paramToNormalized, for callers holding a row pointer; a null row gives 0.
double velto_param_normalize(const velto_param_desc* desc, double plain);

// Display text of a normalized value: the option label, "on" / "off", or the
// plain value in its shortest round-trip form without a unit suffix.
std::string paramToText(const velto_param_desc& desc, double normalized);

// Reads a display text typed by the user: an option label (exact case), "on",
// "off", "true", "false" for toggles, or a leading plain number in the row's
// own units (trailing text ignored). Only the first 255 bytes are considered.
// On success writes `normalized`; on failure leaves it unchanged.
bool paramFromText(const velto_param_desc& desc, std::string_view text, double& normalized);

// Number of discrete steps the host should offer: options - 1 (at least 1)
// for lists, 1 for toggles, 0 for continuous rows.
int paramStepCount(const velto_param_desc& desc);

// Index of the row whose path equals `path` exactly (case-sensitive), or -1.
int findParamByPath(std::string_view path);

}  // namespace velto
