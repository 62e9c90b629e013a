#include "host/parameter_changes.h"

#include <algorithm>

namespace zorvane::host {

using namespace Steinberg;

ParameterValueQueue::ParameterValueQueue(int capacity) { points_.reserve(static_cast<size_t>(std::max(capacity, 1))); }

void ParameterValueQueue::reset(Vst::ParamID id) {
    id_ = id;
    points_.clear();
}

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return kInvalidArgument;
    sampleOffset = points_[static_cast<size_t>(index)].offset;
    value = points_[static_cast<size_t>(index)].value;
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
    if (sampleOffset < 0) return kInvalidArgument;
    auto pos = std::lower_bound(points_.begin(), points_.end(), sampleOffset,
                                [](const Point& p, int32 offset) { return p.offset < offset; });
    if (pos != points_.end() && pos->offset == sampleOffset) {
        pos->value = value;
        index = static_cast<int32>(pos - points_.begin());
        return kResultOk;
    }
    if (points_.size() == points_.capacity()) return kOutOfMemory;
    pos = points_.insert(pos, Point{sampleOffset, value});
    index = static_cast<int32>(pos - points_.begin());
    return kResultOk;
}

ParameterChanges::ParameterChanges(int maxQueues, int pointsPerQueue) {
    queues_.reserve(static_cast<size_t>(std::max(maxQueues, 1)));
    for (int i = 0; i < std::max(maxQueues, 1); ++i)
        queues_.push_back(std::make_unique<ParameterValueQueue>(pointsPerQueue));
}

bool ParameterChanges::add(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value) {
    int32 queueIndex = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, queueIndex);
    int32 pointIndex = 0;
    return queue && queue->addPoint(sampleOffset, value, pointIndex) == kResultOk;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
    if (index < 0 || index >= used_) return nullptr;
    return queues_[static_cast<size_t>(index)].get();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Vst::ParamID& id, int32& index) {
    for (int32 i = 0; i < used_; ++i) {
        if (queues_[static_cast<size_t>(i)]->getParameterId() == id) {
            index = i;
            return queues_[static_cast<size_t>(i)].get();
        }
    }
    if (used_ >= static_cast<int32>(queues_.size())) return nullptr;
    index = used_;
    queues_[static_cast<size_t>(used_)]->reset(id);
    return queues_[static_cast<size_t>(used_++)].get();
}

} // namespace zorvane::host
