// The two state blobs a host keeps for a plug-in instance, and the memory streams
// that carry them in and out of the plug-in.
#pragma once

#include "pluginterfaces/base/ibstream.h"

#include <functional>
#include <vector>

namespace velto::host {

struct ComponentStates {
    std::vector<char> processor;   // what the processor's getState wrote
    std::vector<char> controller;  // what the controller's getState wrote
};

using StreamCall = std::function<Steinberg::tresult(Steinberg::IBStream*)>;

// Lets `write` fill a fresh stream and copies what it wrote into `bytes`.
Steinberg::tresult captureStream(const StreamCall& write, std::vector<char>& bytes);
// Hands `read` a stream over a copy of `bytes`, positioned at the start.
Steinberg::tresult replayStream(const std::vector<char>& bytes, const StreamCall& read);

}  // namespace velto::host
