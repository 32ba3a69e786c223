// The host's halves of a process call: the event list and the parameter changes
// handed to the processor. Their storage is reserved up front, so filling and
// reading them while processing allocates nothing; what does not fit is refused.
#pragma once

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace velto::host {

// Owned by the host and lent to the plug-in for one call; the plug-in holds no
// reference across calls, so counting references would prove nothing.
#define VELTO_HOST_UNCOUNTED_REFS                                \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; } \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

class EventList final : public Steinberg::Vst::IEventList {
public:
    explicit EventList(int capacity);

    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VELTO_HOST_UNCOUNTED_REFS

    void clear() { count = 0; }

private:
    std::vector<Steinberg::Vst::Event> events;
    int count = 0;
};

class ParamValueQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    explicit ParamValueQueue(int capacity);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return count; }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    // Points are kept in offset order; a point at an offset already present
    // replaces that point's value.
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VELTO_HOST_UNCOUNTED_REFS

    void reset(Steinberg::Vst::ParamID newId) {
        id = newId;
        count = 0;
    }

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    std::vector<Point> points;
    Steinberg::Vst::ParamID id = 0;
    int count = 0;
};

class ParameterChanges final : public Steinberg::Vst::IParameterChanges {
public:
    ParameterChanges(int maxParameters, int maxPointsPerParameter);

    Steinberg::int32 PLUGIN_API getParameterCount() override { return count; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // Answers the queue already holding the id, or a fresh one; null when full.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    VELTO_HOST_UNCOUNTED_REFS

    // Adds one point; false when the parameter or point capacity is exhausted.
    bool addPoint(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
    void clear() { count = 0; }

private:
    std::vector<ParamValueQueue> queues;
    int count = 0;
};

}  // namespace velto::host

#undef VELTO_HOST_UNCOUNTED_REFS
