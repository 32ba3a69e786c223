// The host's messages and attribute lists as plug-ins use them.
#include "tools/host/host_context.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

IMessage* newMessage(velto::host::HostContext& context) {
    void* object = nullptr;
    TUID iid;
    IMessage::iid.toTUID(iid);
    EXPECT_EQ(context.createInstance(iid, iid, &object), kResultOk);
    return static_cast<IMessage*>(object);
}

TEST(HostMessage, AttributesAreTypedCopies) {
    velto::host::HostContext context("Test", nullptr);
    IPtr<IMessage> message = owned(newMessage(context));
    ASSERT_TRUE(message);
    EXPECT_STREQ(message->getMessageID(), "") << "an id never set reads as empty text";
    message->setMessageID("velto.test");
    EXPECT_STREQ(message->getMessageID(), "velto.test");

    IAttributeList* attributes = message->getAttributes();
    char payload[] = "{\"a\":1}";
    ASSERT_EQ(attributes->setBinary("json", payload, sizeof(payload) - 1), kResultOk);
    payload[0] = 'X';
    const void* data = nullptr;
    uint32 size = 0;
    ASSERT_EQ(attributes->getBinary("json", data, size), kResultOk);
    EXPECT_EQ(std::string(static_cast<const char*>(data), size), "{\"a\":1}");

    int64 number = 0;
    EXPECT_EQ(attributes->getInt("json", number), kResultFalse) << "wrong type";
    EXPECT_EQ(attributes->getBinary("missing", data, size), kResultFalse);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);

    ASSERT_EQ(attributes->setBinary("empty", nullptr, 0), kResultOk);
    EXPECT_EQ(attributes->getBinary("empty", data, size), kResultOk);
    EXPECT_NE(data, nullptr) << "a present attribute, even of zero bytes";
    EXPECT_EQ(size, 0u);

    ASSERT_EQ(attributes->setString("text", STR16("abcdef")), kResultOk);
    TChar shortBuffer[4];
    ASSERT_EQ(attributes->getString("text", shortBuffer, sizeof(shortBuffer)), kResultOk);
    EXPECT_EQ(shortBuffer[2], u'c');
    EXPECT_EQ(shortBuffer[3], 0) << "a cut text is still terminated";

    ASSERT_EQ(attributes->setFloat("rate", 48000.0), kResultOk);
    double rate = 0;
    EXPECT_EQ(attributes->getFloat("rate", rate), kResultOk);
    EXPECT_EQ(rate, 48000.0);
    ASSERT_EQ(attributes->setInt("rate", 7), kResultOk);
    EXPECT_EQ(attributes->getFloat("rate", rate), kResultFalse) << "replaced by an integer";
    EXPECT_EQ(attributes->getInt("rate", number), kResultOk);
    EXPECT_EQ(number, 7);
}

TEST(HostMessage, ContextCreatesOnlyMessagesAndAttributeLists) {
    velto::host::HostContext context("Test", nullptr);
    TUID messageIid, listIid;
    IMessage::iid.toTUID(messageIid);
    IAttributeList::iid.toTUID(listIid);
    void* object = &object;
    EXPECT_EQ(context.createInstance(messageIid, listIid, &object), kResultFalse);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(context.createInstance(listIid, listIid, &object), kResultOk);
    static_cast<IAttributeList*>(object)->release();

    String128 name{};
    ASSERT_EQ(context.getName(name), kResultTrue);
    EXPECT_EQ(name[0], u'T');
    EXPECT_EQ(name[4], 0);
}

}  // namespace
