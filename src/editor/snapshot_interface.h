#pragma once

// A private interface of the editor view: paint the real view, as it would appear
// now, into a PNG file. Tools reach it through queryInterface on the IPlugView the
// controller creates; hosts never ask for it.

#include "pluginterfaces/base/funknown.h"

#include <cmath>

namespace zorvane {

// What renderPng draws: pages 0..kSnapshotPageCount-1, an image of
// kSnapshotWidth x kSnapshotHeight pixels at scale 1, and the scales it accepts
// (device pixels per design pixel).
inline constexpr int kSnapshotPageCount = 8;
inline constexpr int kSnapshotWidth = 1040;
inline constexpr int kSnapshotHeight = 780;
inline constexpr double kMinSnapshotScale = 0.25;
inline constexpr double kMaxSnapshotScale = 8.0;
inline bool snapshotScaleValid(double scale) {
    return std::isfinite(scale) && scale >= kMinSnapshotScale && scale <= kMaxSnapshotScale;
}

class IZorvaneSnapshot : public Steinberg::FUnknown {
public:
    // page: an EditorPage 0..7, or -1 for the page the view shows now (the opening
    // page of a fresh view). scale: device pixels per design pixel, the image is
    // 1040*scale x 780*scale (each truncated), scale in [0.25, 8]. kResultOk when
    // the file was written; kInvalidArgument for a null path, a page outside
    // -1..7 or a bad scale; kResultFalse when painting or writing failed. The view's
    // own selected page is left as it was.
    virtual Steinberg::tresult PLUGIN_API renderPng(const char* path, Steinberg::int32 page, double scale) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(IZorvaneSnapshot, 0x47CC1A5E, 0xBA724181, 0x8A8C35BB, 0x6C521174)

} // namespace zorvane
