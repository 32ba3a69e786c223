// Our SDK layer on its own: the processor base's bus handling and setup, and the
// class factory's table.
#include "shell/sdk/audio_effect.h"
#include "shell/sdk/plugin_factory.h"

#include "base/source/fdebug.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

class TwoBusEffect : public AudioEffect {
public:
    TwoBusEffect() {
        addAudioInput(STR16("In"), SpeakerArr::kStereo);
        addAudioOutput(STR16("Out"), SpeakerArr::kStereo);
        addEventInput(STR16("Events"), 1);
    }
};

TEST(AudioEffect, StoresArrangementsOnlyWithinItsBuses) {
    IPtr<TwoBusEffect> effect = owned(new TwoBusEffect);
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement arrangement = 0;

    EXPECT_EQ(effect->setBusArrangements(&mono, 1, &mono, 1), kResultTrue);
    ASSERT_EQ(effect->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kMono);

    SpeakerArrangement two[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    EXPECT_EQ(effect->setBusArrangements(nullptr, 0, two, 2), kResultFalse) << "more outputs than buses";
    EXPECT_EQ(effect->setBusArrangements(nullptr, 1, &mono, 1), kInvalidArgument);
    EXPECT_EQ(effect->setBusArrangements(nullptr, 0, nullptr, 1), kInvalidArgument);
    EXPECT_EQ(effect->setBusArrangements(nullptr, -1, &mono, 1), kInvalidArgument);
    ASSERT_EQ(effect->getBusArrangement(kOutput, 0, arrangement), kResultTrue);
    EXPECT_EQ(arrangement, SpeakerArr::kMono) << "refused calls change nothing";

    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);
    EXPECT_EQ(effect->getBusArrangement(kInput, -1, arrangement), kInvalidArgument);
}

TEST(AudioEffect, ReportsItsBuses) {
    IPtr<TwoBusEffect> effect = owned(new TwoBusEffect);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);

    BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kEvent, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    ASSERT_EQ(effect->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 2);

    EXPECT_NE(effect->getAudioOutput(0), nullptr);
    EXPECT_EQ(effect->getAudioOutput(1), nullptr);
    EXPECT_EQ(effect->getEventOutput(0), nullptr);
    EXPECT_EQ(effect->getEventInput(-1), nullptr);
}

TEST(AudioEffect, SetupAcceptsOnly32BitSamples) {
    IPtr<TwoBusEffect> effect = owned(new TwoBusEffect);
    EXPECT_EQ(effect->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);

    ProcessSetup setup{kOffline, kSample64, 512, 96000.0};
    EXPECT_EQ(effect->setupProcessing(setup), kResultFalse);
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
    EXPECT_EQ(effect->getTailSamples(), kNoTail);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
}

TEST(AudioEffect, AnswersProcessorInterfaces) {
    IPtr<TwoBusEffect> effect = owned(new TwoBusEffect);
    for (const FUID* id : {&IAudioProcessor::iid, &IComponent::iid, &IProcessContextRequirements::iid}) {
        FUnknown* answer = nullptr;
        ASSERT_EQ(effect->queryInterface(*id, reinterpret_cast<void**>(&answer)), kResultOk);
        answer->release();
    }
}

// A class whose instances count themselves, to see that the factory frees what
// it cannot hand out.
int liveInstances = 0;

class Counted : public IPluginBase {
public:
    Counted() { ++liveInstances; }
    virtual ~Counted() { --liveInstances; }
    tresult PLUGIN_API initialize(FUnknown*) override { return kResultOk; }
    tresult PLUGIN_API terminate() override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginBase)
        QUERY_INTERFACE(iid, obj, IPluginBase::iid, IPluginBase)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override {
        if (--refs == 0) {
            delete this;
            return 0;
        }
        return refs;
    }
    static FUnknown* create(void*) { return static_cast<IPluginBase*>(new Counted); }

private:
    uint32 refs = 1;
};

PClassInfo2 recordWith(uint32 firstWord, const char* name) {
    TUID cid;
    FUID(firstWord, 2, 3, 4).toTUID(cid);
    return PClassInfo2(cid, PClassInfo::kManyInstances, "Test Class", name, 0, "Sub", "Vendor", "1.2.3", "SDK");
}

TEST(CPluginFactory, RefusesBadRegistrations) {
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(PFactoryInfo("V", "u", "e", 0)));
    const PClassInfo2 first = recordWith(1, "First");
    EXPECT_TRUE(factory->registerClass(&first, Counted::create));
    EXPECT_FALSE(factory->registerClass(&first, Counted::create)) << "duplicate class id";
    EXPECT_FALSE(factory->registerClass(nullptr, Counted::create));
    const PClassInfo2 second = recordWith(2, "Second");
    EXPECT_FALSE(factory->registerClass(&second, nullptr));
    for (uint32 i = 2; i <= CPluginFactory::kMaxClasses; ++i) {
        const PClassInfo2 record = recordWith(i, "More");
        EXPECT_TRUE(factory->registerClass(&record, Counted::create));
    }
    const PClassInfo2 tooMany = recordWith(1000, "Too many");
    EXPECT_FALSE(factory->registerClass(&tooMany, Counted::create));
    EXPECT_EQ(factory->countClasses(), CPluginFactory::kMaxClasses);
}

TEST(CPluginFactory, AnswersRecordsInEveryFormAndRefusesBadIndices) {
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(PFactoryInfo("V", "u", "e", 0)));
    const PClassInfo2 record = recordWith(7, "Seven");
    ASSERT_TRUE(factory->registerClass(&record, Counted::create));

    PClassInfo plain;
    ASSERT_EQ(factory->getClassInfo(0, &plain), kResultOk);
    EXPECT_STREQ(plain.name, "Seven");
    EXPECT_EQ(memcmp(plain.cid, record.cid, sizeof(TUID)), 0);
    PClassInfoW wide;
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(wide.name[0], u'S');
    EXPECT_EQ(wide.version[4], u'3');
    EXPECT_STREQ(wide.subCategories, "Sub");

    PClassInfo2 extended;
    EXPECT_EQ(factory->getClassInfo2(1, &extended), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo2(-1, &extended), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST(CPluginFactory, CreatesByClassAndInterfaceAndFreesRefusedInstances) {
    IPtr<CPluginFactory> factory = owned(new CPluginFactory(PFactoryInfo("V", "u", "e", 0)));
    const PClassInfo2 record = recordWith(7, "Seven");
    ASSERT_TRUE(factory->registerClass(&record, Counted::create));

    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(record.cid, IPluginBase::iid, &object), kResultOk);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(liveInstances, 1);
    static_cast<IPluginBase*>(object)->release();
    EXPECT_EQ(liveInstances, 0) << "the caller held the only reference";

    object = &object;
    EXPECT_EQ(factory->createInstance(record.cid, IPluginFactory::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(liveInstances, 0) << "an instance nobody can reach is freed";

    TUID unknown;
    FUID(99, 2, 3, 4).toTUID(unknown);
    EXPECT_EQ(factory->createInstance(unknown, IPluginBase::iid, &object), kNoInterface);
    EXPECT_EQ(factory->createInstance(nullptr, IPluginBase::iid, &object), kInvalidArgument);
    EXPECT_EQ(factory->createInstance(record.cid, IPluginBase::iid, nullptr), kInvalidArgument);
}

TEST(CPluginFactory, ClearsTheModulePointerWhenDestroyed) {
    gPluginFactory = new CPluginFactory(PFactoryInfo("V", "u", "e", 0));
    gPluginFactory->addRef();
    gPluginFactory->release();
    EXPECT_NE(gPluginFactory, nullptr);
    gPluginFactory->release();
    EXPECT_EQ(gPluginFactory, nullptr);
}

// A failed SDK assertion in a development build is reported, not a trap that
// kills the host.
TEST(SdkAssertion, IsReportedWithoutStoppingTheProcess) {
    SMTG_ASSERT(liveInstances < 0)
    SUCCEED();
}

}  // namespace
