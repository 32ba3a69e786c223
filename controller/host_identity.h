// Recognises the plug-in validators and our own probe from the host's name, so
// diagnostics can tell a validation run from a session in a real host.
#pragma once

#include <string_view>

#include "diagnostics/host_facts.h"

namespace velto {

// Case-sensitive substring tests, the first that matches wins: "pluginval" or
// "Pluginval", "auval", "clap-validator" or "clap_validator", "Validator" or
// "validator", "Velto" or "velto"; anything else is no validator.
ValidatorHost classifyValidatorHost(std::string_view hostName);

}  // namespace velto
