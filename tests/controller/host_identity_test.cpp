// Telling validators and our own probe from real hosts by the host's name.
#include <gtest/gtest.h>

#include "controller/host_identity.h"
#include "controller_test_host.h"

namespace velto::test {
namespace {

TEST(HostIdentity, ClassifiesHostNames) {
    const struct {
        const char* name;
        ValidatorHost kind;
    } cases[] = {
        {"pluginval", ValidatorHost::kPluginval},
        {"Pluginval 1.0.3", ValidatorHost::kPluginval},
        {"pluginval/validator", ValidatorHost::kPluginval},
        {"auval", ValidatorHost::kAuval},
        {"Logic auval helper", ValidatorHost::kAuval},
        {"VST3 Validator (auval bridge)", ValidatorHost::kAuval},
        {"clap-validator", ValidatorHost::kClapValidator},
        {"clap_validator 0.3", ValidatorHost::kClapValidator},
        {"VST3 Plug-in Validator", ValidatorHost::kSteinbergValidator},
        {"validator", ValidatorHost::kSteinbergValidator},
        {"Velto Probe", ValidatorHost::kVeltoProbe},
        {"velto-probe", ValidatorHost::kVeltoProbe},
        {"Bitwig Studio", ValidatorHost::kNone},
        {"PLUGINVAL", ValidatorHost::kNone},
        {"AUVAL", ValidatorHost::kNone},
        {"VALIDATOR", ValidatorHost::kNone},
        {"", ValidatorHost::kNone},
    };
    for (const auto& c : cases) EXPECT_EQ(classifyValidatorHost(c.name), c.kind) << c.name;
}

TEST(HostIdentity, CapturedAtInitialize) {
    const struct {
        std::u16string hostName;
        const char* stored;
        std::uint8_t kind;
    } cases[] = {
        {u"pluginval 1.0.3", "pluginval 1.0.3", 1},
        {u"REAPER", "REAPER", 0},
        {u"Velto St\u00fcdio Probe", "Velto St?dio Probe", 5},
        {std::u16string(200, u'a'), nullptr, 0},
    };
    for (const auto& c : cases) {
        ControllerRig rig(c.hostName);
        const HostFacts& facts = rig.controller->hostFacts();
        if (c.stored != nullptr) {
            EXPECT_STREQ(facts.hostName, c.stored);
        } else {
            EXPECT_EQ(std::string(facts.hostName), std::string(127, 'a'));
        }
        EXPECT_EQ(facts.validatorHost, c.kind) << facts.hostName;
    }
}

TEST(HostIdentity, NoNameWithoutAHost) {
    TestHost failing(u"pluginval");
    failing.nameFails = true;
    for (Steinberg::FUnknown* context :
         {static_cast<Steinberg::FUnknown*>(nullptr), static_cast<Steinberg::FUnknown*>(&failing)}) {
        Steinberg::IPtr<VeltoController> controller = Steinberg::owned(new VeltoController);
        ASSERT_EQ(controller->initialize(context), Steinberg::kResultOk);
        EXPECT_STREQ(controller->hostFacts().hostName, "");
        EXPECT_EQ(controller->hostFacts().validatorHost, 0);
        controller->terminate();
    }
}

}  // namespace
}  // namespace velto::test
