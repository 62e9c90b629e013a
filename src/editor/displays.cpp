/*
 * Turns normalized parameter values into three schematic pictures on the editor's canvas: an
 * envelope curve, a stereo image and a row of gate steps. The geometry of the first two is worked
 * out by functions that touch no canvas, envelopeSegments feeding envelopeCurve and stereoImage
 * standing alone, and the draw functions then place lines, fills and labels around the result.
 * Nothing is kept between calls, so a picture depends only on the values passed in. Coordinates
 * are fixed design pixels with y growing downwards, so a higher level means a smaller y.
 */
#include "editor/displays.h"

#include "editor/painter.h"
#include "effects/gator.h"
#include "params/param_specs.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zorvane {

namespace {

double plainOf(const ParamValues& normalized, ParamId id) { return normalizedToPlain(id, normalized[id]); }
// A switch counts as on from the midpoint upwards, so 0.5 itself is on.
bool switchOn(const ParamValues& normalized, ParamId id) { return sanitizeNormalized(normalized[id]) >= 0.5; }

constexpr Argb kGridDots = 0xff2b383c;
constexpr Argb kEnvelopeFillAdsr = 0x2394edae;
constexpr Argb kEnvelopeFillClassic = 0x0f94edae;
constexpr Argb kImageFillWet = 0x2394edae;
constexpr Argb kImageFillDry = 0x0e94edae;

constexpr float kEnvelopeBase = 642.0f; // level 0
constexpr float kEnvelopeSpan = 129.0f; // level 1 sits at 513

// Exponential decay from 1 at q = 0 to (about) 0 at q = 1.
double decayShape(double q) {
    constexpr double kLnThousandth = -6.907755278982137;
    return std::max((std::exp(q * kLnThousandth) - 0.001) / 0.999, 0.0);
}

// Level 0.5 gives 642 - 64.5 = 577.5.
float levelY(double level) { return static_cast<float>(kEnvelopeBase - kEnvelopeSpan * level); }

} // namespace

// The time segments share 208 pixels by square root and add 34 each; with the fixed 92 for sustain
// the total is 208 + 102 + 92 = 402, which keeps the right edge at 462 whatever the times. For 4,
// 100 and 400 ms the roots are 2, 10 and 20, the widths 47, 99 and 164, and the boundaries 60,
// 107, 206, 298 and 462.
EnvelopeSegments envelopeSegments(double attackMs, double decayMs, double releaseMs) {
    // Negative times are raised to 0 first, since the root of a negative number would be NaN and
    // spread through total to all the widths.
    const double qa = std::sqrt(std::max(attackMs, 0.0));
    const double qd = std::sqrt(std::max(decayMs, 0.0));
    const double qr = std::sqrt(std::max(releaseMs, 0.0));
    const double total = qa + qd + qr;
    // The times have positive minima; an all-zero input just shares the space evenly.
    const auto share = [total](double q) { return total > 0.0 ? 208.0 * q / total : 208.0 / 3.0; };
    EnvelopeSegments s{};
    s.attack = static_cast<float>(share(qa) + 34.0);
    s.decay = static_cast<float>(share(qd) + 34.0);
    s.sustain = 92.0f;
    s.release = static_cast<float>(share(qr) + 34.0);
    s.x[0] = 60.0f;
    s.x[1] = s.x[0] + s.attack;
    s.x[2] = s.x[1] + s.decay;
    s.x[3] = s.x[2] + s.sustain;
    s.x[4] = s.x[3] + s.release;
    return s;
}

// The points must add up to kEnvelopeCurvePoints: 2 for the attack, 32 for the decay, 1 for the
// end of sustain and 32 for the release make 67. Changing a loop count means changing that
// constant too, because pts is indexed without a bounds check.
std::array<Point, kEnvelopeCurvePoints> envelopeCurve(const EnvelopeSegments& s, double sustainPercent) {
    const double sl = std::clamp(sustainPercent / 100.0, 0.0, 1.0);
    std::array<Point, kEnvelopeCurvePoints> pts{};
    std::size_t n = 0;
    pts[n++] = {s.x[0], kEnvelopeBase};
    pts[n++] = {s.x[1], levelY(1.0)};
    // Starts at 1 because q = 0 is the peak already stored. The shape is scaled into the gap
    // between sustain and full level: with sustain at 50 percent it runs from 1 down to 0.5.
    for (int i = 1; i <= 32; ++i) {
        const double q = i / 32.0;
        pts[n++] = {static_cast<float>(s.x[1] + q * s.decay), levelY(decayShape(q) * (1.0 - sl) + sl)};
    }
    pts[n++] = {s.x[3], levelY(sl)};
    // The release scales the same shape by the sustain level alone, so it begins where the sustain
    // line ended and comes down to the base line.
    for (int i = 1; i <= 32; ++i) {
        const double q = i / 32.0;
        pts[n++] = {static_cast<float>(s.x[3] + q * s.release), levelY(decayShape(q) * sl)};
    }
    return pts;
}

void drawAdsrPreview(Canvas& canvas, const ParamValues& v) {
    const bool adsr = switchOn(v, ParamId::AmpEnvelopeMode);
    const Argb c = adsr ? kColorGreen : kColorTextDim;
    const EnvelopeSegments s =
        envelopeSegments(plainOf(v, ParamId::AmpAttack), plainOf(v, ParamId::AmpDecay), plainOf(v, ParamId::Release));
    const auto& x = s.x;

    canvas.drawText(adsr ? "ADSR SHAPE" : "ADSR PREVIEW", 43, 484, 220, 18, {10, c, true, false});

    const Pen axis{kColorLine, 1.0f};
    canvas.drawLine(axis, 60, 509, 60, 642);
    canvas.drawLine(axis, 60, 642, x[4], 642);

    const Pen grid{kGridDots, 1.0f, PenStyle::Dot};
    canvas.drawLine(grid, 60, 513, x[4], 513);
    for (int i = 1; i <= 3; ++i)
        canvas.drawLine(grid, x[i], 513, x[i], 642);

    // x[3] is where sustain ends and release begins; the dashed line overshoots the plot by a few
    // pixels at both ends to stand out from the dotted grid.
    canvas.drawLine({c, 1.0f, PenStyle::Dash}, x[3], 508, x[3], 645);
    canvas.drawText("NOTE OFF", x[3] - 36, 491, 72, 17, {9, c, false, true});

    const auto curve = envelopeCurve(s, plainOf(v, ParamId::AmpSustain));
    // The curve starts and ends on the base line, so the polygon's closing edge runs along it and
    // the fill covers just the area under the curve.
    canvas.fillPolygon(curve, adsr ? kEnvelopeFillAdsr : kEnvelopeFillClassic);
    canvas.drawPolyline({c, 2.2f}, curve);

    const TextStyle letter{12, c, true, true};
    canvas.drawText("A", x[0], 650, s.attack, 20, letter);
    canvas.drawText("D", x[1], 650, s.decay, 20, letter);
    canvas.drawText("S", x[2], 650, s.sustain, 20, letter);
    canvas.drawText("R", x[3], 650, s.release, 20, letter);

    const TextStyle scale{9, kColorTextDim, false, true};
    canvas.drawText("100", 27, 504, 27, 18, scale);
    canvas.drawText("0", 27, 633, 27, 18, scale);
    canvas.drawText("Schematic  /  Sustain holds until note-off", 43, 686, 437, 20, {10, kColorTextDim, false, true});
}

// Depth moves the image up from y 650 (near) to 536 (far) and narrows it by up to a quarter. With
// width 100, the half-width is 59 at depth 0 and 0.75 * 59 = 44.25 at depth 1. The added 8 keeps a
// visible image at width 0.
StereoImage stereoImage(const ParamValues& v) {
    const double depth = sanitizeNormalized(v[ParamId::SpatialDepth]);
    StereoImage image{};
    image.centreY = static_cast<float>(650.0 - 114.0 * depth);
    // Mono ignores width and position and pins a narrow image to the centre line at 266; depth
    // still sets its height.
    if (switchOn(v, ParamId::MonoCheck)) {
        image.centreX = 266.0f;
        image.halfWidth = 8.0f;
    } else {
        const double width = plainOf(v, ParamId::SpatialWidth);
        const double position = plainOf(v, ParamId::SpatialPosition);
        image.centreX = static_cast<float>(266.0 + 1.55 * position);
        image.halfWidth = static_cast<float>((1.0 - 0.25 * depth) * (0.51 * width + 8.0));
    }
    return image;
}

void drawStereoField(Canvas& canvas, const ParamValues& v) {
    const bool mono = switchOn(v, ParamId::MonoCheck);
    const bool wet = sanitizeNormalized(v[ParamId::SpatialDryWet]) > 0.0;
    // Mono takes precedence over wet and dry, for the colour here and for the title below.
    const Argb c = mono ? kColorOrange : (wet ? kColorGreen : kColorTextDim);

    const char* title = mono ? "MONO CHECK / SUMMED OUTPUT" : (wet ? "STEREO FIELD" : "STEREO FIELD / DRY");
    canvas.drawText(title, 43, 484, 437, 18, {10, c, true, false});

    canvas.fillRect(kStereoFieldX, kStereoFieldY, kStereoFieldWidth, kStereoFieldHeight, kColorWell);
    const Pen dots{kColorLine, 1.0f, PenStyle::Dot};
    for (int i = 1; i <= 3; ++i) {
        // 39.75 is a quarter of the field's height of 159, so the three lines divide it into four
        // equal bands.
        const float y = kStereoFieldY + 39.75f * static_cast<float>(i);
        canvas.drawLine(dots, 64, y, 468, y);
    }
    canvas.drawLine(dots, 266, 514, 266, 673);

    const TextStyle smallDim{9, kColorTextDim, false, true};
    canvas.drawText("FAR", 27, 511, 34, 18, smallDim);
    canvas.drawText("NEAR", 21, 654, 41, 18, smallDim);
    canvas.drawText("LEFT", 64, 676, 100, 18, {10, kColorTextDim, false, false});
    canvas.drawText("RIGHT", 374, 676, 94, 18, {10, kColorTextDim, false, true});

    const StereoImage image = stereoImage(v);
    const float xc = image.centreX;
    const float yc = image.centreY;
    const float h = image.halfWidth;
    // The clip stops an image near the edge from spilling over the labels. It has to be undone
    // before the caption, which lies below the field at y 698 and would otherwise be cut away.
    canvas.save();
    canvas.clipRect(kStereoFieldX, kStereoFieldY, kStereoFieldWidth, kStereoFieldHeight);
    canvas.fillEllipse(xc - h, yc - 19, 2 * h, 38, wet ? kImageFillWet : kImageFillDry);
    const Pen span{c, 2.0f};
    canvas.drawLine(span, xc - h, yc, xc + h, yc);
    canvas.drawLine(span, xc - h, yc - 5, xc - h, yc + 5);
    canvas.drawLine(span, xc + h, yc - 5, xc + h, yc + 5);
    canvas.fillEllipse(xc - 6, yc - 6, 12, 12, c);
    canvas.restore();

    if (mono)
        canvas.drawText("MONO CHECK is ON / click the button to return to stereo", 43, 698, 437, 17,
                        {9, kColorOrange, false, true});
    else
        canvas.drawText("Schematic: position + depth / span = width", 43, 698, 437, 17,
                        {9, kColorTextDim, false, true});
}

void drawGatorSteps(Canvas& canvas, const ParamValues& v) {
    const auto pattern = static_cast<std::size_t>(plainOf(v, ParamId::GatorPattern));
    // An index past the end of the table falls back to the last pattern.
    const std::uint32_t bits = kGatorPatternBits[std::min(pattern, kGatorPatternBits.size() - 1)];
    // The lit part of a step grows from its left edge: a gate length of 50 fills 22 of the 44
    // pixels.
    const float fill = static_cast<float>(44.0 * plainOf(v, ParamId::GatorGateLength) / 100.0);
    for (int n = 0; n < 8; ++n) {
        const float x = gatorStepX(n);
        canvas.fillRect(x, kGatorStepY, kGatorStepWidth, kGatorStepHeight, kColorWell);
        // Bit 0 is the first step, so bits of 0b101 light the boxes labelled 1 and 3.
        if ((bits >> n) & 1u) canvas.fillRect(x, kGatorStepY, fill, kGatorStepHeight, kColorOrange);
        canvas.drawText(std::to_string(n + 1), x, 607, 44, 18, {10, kColorTextDim, false, true});
    }
}

} // namespace zorvane
