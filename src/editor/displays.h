#pragma once

// The schematic pictures of three lower pages, drawn from parameter values (never
// from the audio): the amplitude envelope's shape, where the sound sits in the
// stereo field, and the gator's eight steps.

#include "editor/canvas.h"
#include "params/param_id.h"

#include <array>
#include <cstdint>

namespace zorvane {

// Horizontal layout of the envelope preview: four segments spanning x 60..462.
struct EnvelopeSegments {
    float attack;           // wA
    float decay;            // wD
    float sustain;          // wS, always 92
    float release;          // wR
    std::array<float, 5> x; // boundaries x0..x4
};

// Segment widths follow the square roots of the three times (ms), so short and
// long times both stay readable; each time segment keeps at least 34 pixels.
EnvelopeSegments envelopeSegments(double attackMs, double decayMs, double releaseMs);

// The envelope's curve: attack, 32 decay points, sustain, 32 release points.
inline constexpr std::size_t kEnvelopeCurvePoints = 67;
std::array<Point, kEnvelopeCurvePoints> envelopeCurve(const EnvelopeSegments& segments, double sustainPercent);

// The sound's image in the stereo field: centre and half-width in design pixels.
struct StereoImage {
    float centreX;
    float centreY;
    float halfWidth;
};

StereoImage stereoImage(const ParamValues& normalized);

// Field rectangle of the stereo display; the image is clipped to it.
inline constexpr float kStereoFieldX = 64.0f;
inline constexpr float kStereoFieldY = 514.0f;
inline constexpr float kStereoFieldWidth = 404.0f;
inline constexpr float kStereoFieldHeight = 159.0f;

// Gator step boxes: step n at x = 53 + 53n, y 535, 44 x 67.
constexpr float gatorStepX(int n) { return 53.0f + 53.0f * static_cast<float>(n); }
inline constexpr float kGatorStepY = 535.0f;
inline constexpr float kGatorStepWidth = 44.0f;
inline constexpr float kGatorStepHeight = 67.0f;

void drawAdsrPreview(Canvas& canvas, const ParamValues& normalized);
void drawStereoField(Canvas& canvas, const ParamValues& normalized);
void drawGatorSteps(Canvas& canvas, const ParamValues& normalized);

} // namespace zorvane
