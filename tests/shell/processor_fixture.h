// A VeltoProcessor driven directly, as a host would: initialised with a host
// context, connected to a peer that keeps every message it is sent, and fed
// blocks built from the test host's event list and parameter changes.
#pragma once

#include "shell/velto_processor.h"
#include "tools/host/host_context.h"
#include "tools/host/message_recorder.h"
#include "tools/host/process_buffers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto::test {

using SentMessage = velto::host::RecordedMessage;

struct Note {
    Steinberg::int32 offset;
    Steinberg::int16 pitch;
    float velocity;  // note-on velocity; ignored for note-offs
    bool on = true;
    Steinberg::int32 bus = 0;
};

struct Point {
    Steinberg::Vst::ParamID id;
    Steinberg::int32 offset;
    double normalized;
};

class ProcessorFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stereo out, process setup and activation; false when any step is refused.
    bool configure(double sampleRate, Steinberg::int32 maxBlock,
                   Steinberg::int32 processMode = Steinberg::Vst::kRealtime);

    // One block into `channels` planar channels of `frames` samples each.
    Steinberg::tresult render(Steinberg::int32 frames, const std::vector<Note>& notes, const std::vector<Point>& points,
                              std::vector<std::vector<float>>& channels);
    // `blocks` stereo blocks of `frames`, the events in the first one; the left
    // channel of all of them.
    std::vector<float> renderLeft(int blocks, Steinberg::int32 frames, const std::vector<Note>& notes,
                                  const std::vector<Point>& points = {});

    Steinberg::uint64 lastSilenceFlags = 0;
    velto::host::HostContext context{"Velto Test Host", nullptr};
    // The controller's end of the connection, keeping what arrives.
    velto::host::MessageRecorder sink;
    VeltoProcessor* processor = nullptr;
    velto::host::EventList events{64};
    velto::host::ParameterChanges changes{16, 16};
};

}  // namespace velto::test
