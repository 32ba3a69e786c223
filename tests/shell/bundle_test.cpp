// The built Voradez bundle as a host sees it: its layout, its exported symbols,
// the module entry's counting and the factory's information and class records.
#include "tools/host/module.h"

#include "pluginterfaces/base/ustring.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

using namespace Steinberg;

// VELTO_TEST_BUNDLE must be defined at build time as the bundle directory; the shared object sits
// in the bundle's x86_64-linux folder.
const std::string kBundle = VELTO_TEST_BUNDLE;
const std::string kBinary = kBundle + "/Contents/x86_64-linux/Voradez.so";

// Converts through UString::toAscii, reading at most 128 UTF-16 units into a zeroed 256-byte
// buffer.
std::string utf8(const char16* text) {
    char buffer[256] = {};
    UString(const_cast<char16*>(text), 128).toAscii(buffer, sizeof(buffer));
    return buffer;
}

// Spells the 16 ID bytes as 32 uppercase hex digits; the unsigned char cast keeps bytes of 0x80
// and above at two digits.
std::string hexOf(const TUID cid) {
    std::string text;
    char byte[4];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(byte, sizeof(byte), "%02X", static_cast<unsigned char>(cid[i]));
        text += byte;
    }
    return text;
}

class VoradezBundle : public ::testing::Test {
protected:
    // Each fixture test loads the bundle afresh; the ASSERT in SetUp stops the test body when
    // loading fails and prints the loader's error.
    void SetUp() override {
        std::string error;
        module = velto::host::Module::load(kBundle, error);
        ASSERT_NE(module, nullptr) << error;
        factory = module->factory();
    }

    std::unique_ptr<velto::host::Module> module;
    IPluginFactory* factory = nullptr;
};

TEST(VoradezBinary, ExportsOnlyTheEntryPointsAndTheDiagnosticBridge) {
    // nm -D --defined-only lists each dynamic symbol the library defines as address, kind and
    // name; lines without three fields are skipped.
    const std::string command = "nm -D --defined-only '" + kBinary + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    std::array<char, 512> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        char address[64] = {}, kind[8] = {}, name[400] = {};
        if (std::sscanf(line.data(), "%63s %7s %399s", address, kind, name) == 3) names.insert(name);
    }
    // pclose returns nm's exit status, so a missing or failing nm fails the test instead of
    // yielding an empty set.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(names, (std::set<std::string>{"GetPluginFactory", "ModuleEntry", "ModuleExit",
                                            "veltoDeliverDiagnosticBridgeMessage", "veltoDiagnosticBridgeAbiVersion",
                                            "veltoInstallDiagnosticBridgeSink", "veltoPluginUiRootForDiagnostics",
                                            "veltoTickDiagnosticCadence"}));
}

TEST(VoradezBinary, ModuleEntryCountsAndAnExtraExitAnswersFalse) {
    // The binary is opened directly, so this counting is independent of the fixture's module;
    // RTLD_LOCAL keeps its symbols out of the global scope.
    void* handle = dlopen(kBinary.c_str(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(handle, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()>(dlsym(handle, "ModuleExit"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(exit, nullptr);

    // Two entries need two exits before the count reaches zero; the third exit has no entry left
    // and answers false.
    EXPECT_TRUE(entry(handle));
    EXPECT_TRUE(entry(handle));
    EXPECT_TRUE(exit());
    EXPECT_TRUE(exit());
    EXPECT_FALSE(exit());
    EXPECT_TRUE(entry(handle)) << "a module left completely can be entered again";
    EXPECT_TRUE(exit());
    dlclose(handle);
}

TEST_F(VoradezBundle, FactoryInformation) {
    PFactoryInfo info;
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Velto Music");
    EXPECT_EQ(std::strncmp(info.url, "https://", 8), 0) << info.url;
    EXPECT_EQ(std::strncmp(info.email, "mailto:", 7), 0) << info.email;
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    // kUnicode has the value 16, and no other flag may be set.
    EXPECT_EQ(info.flags, 16);
}

TEST_F(VoradezBundle, GetPluginFactoryAnswersTheSameFactory) {
    // The exported function must return the same object the loader already holds; the extra
    // reference it hands out is released.
    auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(module->symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    IPluginFactory* again = getFactory();
    EXPECT_EQ(again, factory);
    again->release();
    EXPECT_EQ(factory->countClasses(), 2);
}

struct ExpectedRecord {
    const char* cidHex;
    const char* category;
    const char* name;
    uint32 classFlags;
    const char* subCategories;
};

// One expected record per class index, 0 for the audio module and 1 for the controller; only the
// audio module has subcategories and class flags 1.
const ExpectedRecord kRecords[] = {
    {"BCBE9CD8BDBE9E6BBEBE9FFEBFBEA191", "Audio Module Class", "Voradez", 1, "Instrument|Synth"},
    {"22A3A0EC23A3A27F24A3A41225A3A5A5", "Component Controller Class", "Voradez Controller", 0, ""},
};

TEST_F(VoradezBundle, ClassRecordsInEveryForm) {
    IPluginFactory3* factory3 = nullptr;
    // queryInterface adds a reference, released after the loop.
    ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);

    for (int32 index = 0; index < 2; ++index) {
        const ExpectedRecord& expected = kRecords[index];
        SCOPED_TRACE(expected.name);

        PClassInfo plain;
        ASSERT_EQ(factory->getClassInfo(index, &plain), kResultOk);
        EXPECT_EQ(hexOf(plain.cid), expected.cidHex);
        EXPECT_EQ(plain.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ(plain.category, expected.category);
        EXPECT_STREQ(plain.name, expected.name);

        PClassInfo2 extended;
        ASSERT_EQ(factory3->getClassInfo2(index, &extended), kResultOk);
        EXPECT_EQ(hexOf(extended.cid), expected.cidHex);
        // 0x7FFFFFFF is kManyInstances written as a literal, so the constant's value is checked
        // too.
        EXPECT_EQ(extended.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ(extended.category, expected.category);
        EXPECT_STREQ(extended.name, expected.name);
        EXPECT_EQ(extended.classFlags, expected.classFlags);
        EXPECT_STREQ(extended.subCategories, expected.subCategories);
        EXPECT_STREQ(extended.vendor, "");
        EXPECT_STREQ(extended.version, "0.1.0");
        EXPECT_STREQ(extended.sdkVersion, "VST 3.8.1");

        PClassInfoW wide;
        ASSERT_EQ(factory3->getClassInfoUnicode(index, &wide), kResultOk);
        EXPECT_EQ(hexOf(wide.cid), expected.cidHex);
        EXPECT_STREQ(wide.category, expected.category);
        EXPECT_EQ(utf8(wide.name), expected.name);
        EXPECT_EQ(wide.classFlags, expected.classFlags);
        EXPECT_STREQ(wide.subCategories, expected.subCategories);
        EXPECT_EQ(utf8(wide.vendor), "");
        EXPECT_EQ(utf8(wide.version), "0.1.0");
        EXPECT_EQ(utf8(wide.sdkVersion), "VST 3.8.1");
    }

    PClassInfo2 none;
    // Index 2 is one past the two classes.
    EXPECT_EQ(factory3->getClassInfo2(2, &none), kInvalidArgument);
    factory3->release();
}

TEST_F(VoradezBundle, UnknownClassIsRefused) {
    TUID unknown = {};
    // object starts non-null so the check below proves createInstance clears it when it refuses.
    void* object = &object;
    EXPECT_EQ(factory->createInstance(unknown, FUnknown::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

}  // namespace
