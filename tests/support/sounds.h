#pragma once

// Sounds shared by the whole-engine tests and the benchmarks, as plain values.

#include "params/param_id.h"

#include <initializer_list>
#include <utility>

namespace zorvane::test {

using PlainSetting = std::pair<ParamId, double>;

// Every effect stage engaged: all dry/wet amounts above 0, delay and reverb
// modulation, early reflections, compression, gating, and a moved, widened,
// deepened HAAS stereo field.
inline constexpr std::initializer_list<PlainSetting> kEverythingEngaged = {
    {ParamId::CrusherDryWet, 35.0},
    {ParamId::BitDepth, 6.0},
    {ParamId::RateReduction, 3.0},
    {ParamId::DistortionDryWet, 60.0},
    {ParamId::DistortionDrive, 24.0},
    {ParamId::DelayDryWet, 40.0},
    {ParamId::DelayFeedback, 60.0},
    {ParamId::DelayFilters, 1.0},
    {ParamId::DelaySaturation, 6.0},
    {ParamId::DelayDucking, 30.0},
    {ParamId::DelayModulationDepth, 4.0},
    {ParamId::DelayModulationRate, 0.7},
    {ParamId::ReverbDryWet, 35.0},
    {ParamId::ReverbModel, 1.0},
    {ParamId::ReverbDecay, 3.5},
    {ParamId::ReverbPreDelay, 25.0},
    {ParamId::ReverbModulationDepth, 60.0},
    {ParamId::ReverbEarlyReflections, 50.0},
    {ParamId::ReverbLowCut, 120.0},
    {ParamId::ReverbHighCut, 9000.0},
    {ParamId::PhaserDryWet, 50.0},
    {ParamId::FlangerDryWet, 40.0},
    {ParamId::FlangerFeedback, -60.0},
    {ParamId::CompressorDryWet, 80.0},
    {ParamId::CompressorThreshold, -30.0},
    {ParamId::CompressorMakeup, 6.0},
    {ParamId::GatorDepth, 70.0},
    {ParamId::GatorPattern, 2.0},
    {ParamId::SpatialPosition, 40.0},
    {ParamId::SpatialWidth, 170.0},
    {ParamId::SpatialDepth, 60.0},
    {ParamId::SpatialMode, 1.0},
    {ParamId::HaasLeftDelay, 3.0},
    {ParamId::Morph, 30.0},
};

} // namespace zorvane::test
