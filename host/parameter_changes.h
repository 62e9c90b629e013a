#pragma once

#include "host/host_object.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <memory>
#include <vector>

namespace zorvane::host {

// One parameter's points for one block. Storage is reserved at construction;
// adding points never allocates. Points stay sorted by offset, and a second
// point at the same offset replaces the first (the value a DAW would send last).
class ParameterValueQueue final : public Steinberg::Vst::IParamValueQueue {
public:
    explicit ParameterValueQueue(int capacity);

    void reset(Steinberg::Vst::ParamID id);
    int capacity() const { return static_cast<int>(points_.capacity()); }

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points_.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    ZORVANE_HOST_REFCOUNT_METHODS(ParameterValueQueue, Steinberg::Vst::IParamValueQueue)

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    HostRefCount refs_;
    Steinberg::Vst::ParamID id_ = 0;
    std::vector<Point> points_;
};

// The block's parameter changes: at most `maxQueues` parameters with at most
// `pointsPerQueue` points each, all reserved up front.
class ParameterChanges final : public Steinberg::Vst::IParameterChanges {
public:
    ParameterChanges(int maxQueues, int pointsPerQueue);

    // Empties every queue; call before filling the next block.
    void clear() { used_ = 0; }
    // Convenience for hosts and tests: adds one point, false when the queue or
    // the point capacity is exhausted.
    bool add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
    int maxQueues() const { return static_cast<int>(queues_.size()); }

    Steinberg::int32 PLUGIN_API getParameterCount() override { return used_; }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    ZORVANE_HOST_REFCOUNT_METHODS(ParameterChanges, Steinberg::Vst::IParameterChanges)

private:
    HostRefCount refs_;
    std::vector<std::unique_ptr<ParameterValueQueue>> queues_;
    Steinberg::int32 used_ = 0;
};

} // namespace zorvane::host
