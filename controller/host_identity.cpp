#include "controller/host_identity.h"

namespace velto {

namespace {

struct HostNameRule {
    std::string_view first;
    std::string_view second;
    ValidatorHost kind;
};

// Order matters: a Steinberg validator name must not hide "auval" and the like.
constexpr HostNameRule kRules[] = {
    {"pluginval", "Pluginval", ValidatorHost::kPluginval},
    {"auval", "auval", ValidatorHost::kAuval},
    {"clap-validator", "clap_validator", ValidatorHost::kClapValidator},
    {"Validator", "validator", ValidatorHost::kSteinbergValidator},
    {"Velto", "velto", ValidatorHost::kVeltoProbe},
};

}  // namespace

ValidatorHost classifyValidatorHost(std::string_view hostName) {
    for (const HostNameRule& rule : kRules) {
        if (hostName.find(rule.first) != std::string_view::npos ||
            hostName.find(rule.second) != std::string_view::npos) {
            return rule.kind;
        }
    }
    return ValidatorHost::kNone;
}

}  // namespace velto
