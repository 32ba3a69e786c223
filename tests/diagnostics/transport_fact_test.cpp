// The transport fact's byte image and its "velto.transport" message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "diagnostics/transport_fact.h"

namespace velto {
namespace {

// The tempo, time-signature and position flags are set but hasLoop is not. The loop points 4 and 8
// are therefore written as null.
TransportFact sample() {
    TransportFact fact;
    fact.atFrame = 4800;
    fact.source = kTransportSourceHost;
    fact.playing = true;
    fact.hasTempo = true;
    fact.hasTimeSignature = true;
    fact.hasPosition = true;
    fact.tempo = 96.5;
    fact.numerator = 6;
    fact.denominator = 8;
    fact.ppqPosition = 2.25;
    fact.barPositionPpq = 0;
    fact.loopStartPpq = 4;
    fact.loopEndPpq = 8;
    fact.sampleRate = 48000;
    fact.projectTimeSamples = 4800;
    return fact;
}

TEST(TransportFact, MessageText) {
    std::string text;
    writeDiagnosticTransportJson(text, sample());
    // Each capability flag mirrors the matching has-flag: loop is false because hasLoop is unset,
    // and canSetTempo is false.
    EXPECT_EQ(text, R"({"type":"velto.transport","frame":{"atFrame":4800,"source":"host","state":{"playing":true,)"
                    R"("recording":false,"looping":false,"tempo":96.5,"timeSignature":{"numerator":6,"denominator":8},)"
                    R"("ppqPosition":2.25,"barPositionPpq":0,"loopStartPpq":null,"loopEndPpq":null,"sampleRate":48000,)"
                    R"("projectTimeSamples":4800},"capabilities":{"tempo":true,"timeSignature":true,"position":true,)"
                    R"("loop":false,"canSetTempo":false}}})");

    TransportFact looped = sample();
    looped.hasLoop = true;
    looped.loopEndPpq = NAN;
    looped.sampleRate = 0;
    // A source value with no name is written as "none".
    looped.source = 9;
    text.clear();
    writeDiagnosticTransportJson(text, looped);
    EXPECT_NE(text.find(R"("source":"none")"), std::string::npos);
    // With hasLoop set, the start of 4 is written, a NaN end becomes null, and a sample rate of 0
    // becomes null.
    EXPECT_NE(text.find(R"("loopStartPpq":4,"loopEndPpq":null,"sampleRate":null,)"), std::string::npos) << text;
}

TEST(TransportFact, MovingPositionIsNoChange) {
    TransportFact moved = sample();
    moved.atFrame += 128;
    moved.ppqPosition += 0.1;
    moved.barPositionPpq += 4;
    moved.projectTimeSamples += 128;
    // differsFrom ignores the frame and all three position fields, so playback moving forward is
    // not a change.
    EXPECT_FALSE(moved.differsFrom(sample()));
    TransportFact recording = sample();
    recording.recording = true;
    // A change in the recording flag does count as a change.
    EXPECT_TRUE(recording.differsFrom(sample()));
}

TEST(TransportFact, BytesReadOnlyWhole) {
    // One spare byte lets the test pass a length that is too long.
    unsigned char image[sizeof(TransportFact) + 1];
    const TransportFact original = sample();
    std::memcpy(image, &original, sizeof original);
    image[9] = 7;  // a flag byte that is neither 0 nor 1
    TransportFact read;
    // Only the exact struct size is accepted: one byte short, one byte long, or a null pointer are
    // all refused.
    EXPECT_FALSE(transportFactFromBytes(image, sizeof(TransportFact) - 1, read));
    EXPECT_FALSE(transportFactFromBytes(image, sizeof(TransportFact) + 1, read));
    EXPECT_FALSE(transportFactFromBytes(nullptr, sizeof(TransportFact), read));
    // The read at the exact size still succeeds with byte 9 set to 7, and the result matches the
    // original.
    ASSERT_TRUE(transportFactFromBytes(image, sizeof(TransportFact), read));
    EXPECT_TRUE(read.playing);
    EXPECT_FALSE(read.differsFrom(original));
    EXPECT_EQ(read.projectTimeSamples, 4800);
}

}  // namespace
}  // namespace velto
