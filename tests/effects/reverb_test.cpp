#include "effects/reverb.h"
#include "params/param_specs.h"
#include "stage_test_support.h"
#include "support/alloc_counter.h"

#include <gtest/gtest.h>

#include "support/sine_response.h"

#include <cmath>
#include <complex>
#include <vector>

namespace zorvane {
namespace {

using test::noiseFrames;
using test::plainDefaults;

constexpr double kRate = 48000.0;

ReverbStage makeReverb(const ParamValues& p, double sr = kRate) {
    ReverbStage r;
    r.prepare(sr);
    r.updateCoefficients(p);
    return r;
}

struct Frames {
    std::vector<double> left;
    std::vector<double> right;
};

// A unit impulse on the left input only, then silence.
Frames impulseResponse(ReverbStage& r, std::size_t n) {
    Frames f;
    for (std::size_t i = 0; i < n; ++i) {
        const Stereo s = r.process({i == 0 ? 1.0 : 0.0, 0.0});
        f.left.push_back(s.left);
        f.right.push_back(s.right);
    }
    return f;
}

std::size_t firstNonZero(const std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0) return i;
    return v.size();
}

TEST(Reverb, LineLengthsAt48kHz) {
    ReverbStage r;
    r.prepare(kRate);
    const double combs[2][4] = {{1214, 1389, 1547, 1694}, {1239, 1414, 1572, 1719}};
    const std::size_t combBuffers[2][4] = {{3640, 4095, 4506, 4888}, {3705, 4160, 4571, 4953}};
    const std::size_t allpasses[2][4] = {{605, 371, 244, 127}, {630, 396, 269, 152}};
    for (int ch = 0; ch < 2; ++ch) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(r.combs[ch][k].baseLength, combs[ch][k]) << ch << "/" << k;
            EXPECT_EQ(r.combs[ch][k].length, combs[ch][k]) << ch << "/" << k;
            EXPECT_EQ(r.combs[ch][k].line.size(), combBuffers[ch][k]) << ch << "/" << k;
            EXPECT_EQ(r.allpasses[ch][k].line.size(), allpasses[ch][k]) << ch << "/" << k;
        }
    }
    EXPECT_EQ(r.preDelayLeft.size(), 12484u);
    EXPECT_EQ(r.preDelayRight.size(), 12484u);
}

TEST(Reverb, BuffersHoldTheLongestCombAndTapsAtEveryRate) {
    for (double sr : {8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 384000.0}) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbModel] = 1; // HALL at full size: the longest combs
        p[ParamId::ReverbSize] = 100;
        p[ParamId::ReverbModulationDepth] = 100;
        p[ParamId::ReverbPreDelay] = 200;
        ReverbStage r = makeReverb(p, sr);
        const double maxModulation = 0.91 * r.modDepthSamples;
        for (const auto& channel : r.combs) {
            for (const ReverbComb& comb : channel) {
                EXPECT_NEAR(comb.length, 2.4 * comb.baseLength, 1e-9);
                // The read rule clamps at N - 2: the longest modulated read must stay below it.
                EXPECT_LE(comb.length + maxModulation, static_cast<double>(comb.line.size()) - 2.0) << sr;
            }
        }
        EXPECT_LE(r.preDelaySamples + 0.031 * sr, static_cast<double>(r.preDelayLeft.size()) - 2.0) << sr;
        EXPECT_EQ(r.allpasses[1][3].line.size(), static_cast<std::size_t>(std::floor(140.0 * sr / 44100.0)));
    }
}

TEST(Reverb, DefaultsGiveAutoRoomCoefficients) {
    const ReverbStage r = makeReverb(plainDefaults());
    EXPECT_EQ(r.model, 0);
    EXPECT_NEAR(r.damping, 0.51, 1e-15);
    EXPECT_NEAR(r.diffusion, 0.5, 1e-15);
    for (const auto& channel : r.combs) {
        for (const ReverbComb& comb : channel) {
            EXPECT_EQ(comb.length, comb.baseLength);
            EXPECT_NEAR(comb.feedback, 0.7905, 1e-12);
        }
    }
}

TEST(Reverb, ModelAndSizeScaleTheCombs) {
    struct Case {
        double model;
        double sizePercent;
        double decaySeconds;
        double scale;
        double autoFeedback; // 0 when the decay is explicit
    };
    const Case cases[] = {
        {0, 45, 0, 1.0, 0.7905}, // ROOM in AUTO keeps the table lengths
        {0, 100, 0, 1.0, 0.95},    {0, 0, 0, 1.0, 0.66},       {0, 45, 2, 1.005, 0}, // ROOM with a decay time is sized
        {1, 45, 0, 1.608, 0.7905},                                                   // HALL
        {1, 100, 0, 2.4, 0.95},    {2, 45, 0, 0.7437, 0.7905},                       // PLATE
        {2, 0, 3, 0.444, 0},
    };
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbModel] = c.model;
        p[ParamId::ReverbSize] = c.sizePercent;
        p[ParamId::ReverbDecay] = c.decaySeconds;
        const ReverbStage r = makeReverb(p);
        for (const auto& channel : r.combs) {
            for (const ReverbComb& comb : channel) {
                EXPECT_NEAR(comb.length, c.scale * comb.baseLength, 1e-9) << "model " << c.model;
                if (c.autoFeedback > 0.0) {
                    EXPECT_NEAR(comb.feedback, c.autoFeedback, 1e-12) << "model " << c.model;
                }
            }
        }
    }
}

TEST(Reverb, HallWithTwoSecondDecay) {
    ParamValues p = plainDefaults();
    p[ParamId::ReverbModel] = 1;
    p[ParamId::ReverbSize] = 45;
    p[ParamId::ReverbDecay] = 2.0;
    const ReverbStage r = makeReverb(p);
    EXPECT_NEAR(r.combs[0][0].length, 1952.112, 1e-9);
    EXPECT_NEAR(r.combs[0][0].feedback, 0.86895, 1e-5);
}

TEST(Reverb, ExplicitDecayFallsSixtyDecibelsOnEveryComb) {
    for (double model : {0.0, 1.0, 2.0}) {
        for (double decay : {0.3, 2.0, 12.0}) {
            ParamValues p = plainDefaults();
            p[ParamId::ReverbModel] = model;
            p[ParamId::ReverbSize] = 70;
            p[ParamId::ReverbDecay] = decay;
            const ReverbStage r = makeReverb(p);
            for (const auto& channel : r.combs) {
                for (const ReverbComb& comb : channel) {
                    // Passes through the comb within the decay time.
                    const double passes = decay * kRate / comb.length;
                    EXPECT_NEAR(std::pow(comb.feedback, passes), 0.001, 1e-9) << model << " " << decay;
                }
            }
        }
    }
}

TEST(Reverb, DecayAndFeedbackLimits) {
    ParamValues p = plainDefaults();
    p[ParamId::ReverbSize] = 50;
    p[ParamId::ReverbDecay] = 0.05;
    const ReverbStage atFloor = makeReverb(p);
    p[ParamId::ReverbDecay] = 0.01; // below 0.05 s, but not AUTO
    const ReverbStage belowFloor = makeReverb(p);
    for (int ch = 0; ch < 2; ++ch)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(belowFloor.combs[ch][k].feedback, atFloor.combs[ch][k].feedback);

    // The shortest PLATE comb (539 samples) with a 20 s decay would need 0.9961.
    p[ParamId::ReverbModel] = 2;
    p[ParamId::ReverbSize] = 0;
    p[ParamId::ReverbDecay] = 20;
    const ReverbStage longTail = makeReverb(p);
    EXPECT_EQ(longTail.combs[0][0].feedback, 0.995);
    for (const auto& channel : longTail.combs)
        for (const ReverbComb& comb : channel)
            EXPECT_LE(comb.feedback, 0.995);
}

TEST(Reverb, PreDelayShiftsTheTailAndBelowOneSampleIsBypassed) {
    struct Case {
        double preDelayMs;
        std::size_t firstLeft; // left comb 0 is the shortest: 1214 samples
    };
    const Case cases[] = {{0.0, 1214}, {0.01, 1214}, {10.0, 1214 + 480}, {200.0, 1214 + 9600}};
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbPreDelay] = c.preDelayMs;
        ReverbStage r = makeReverb(p);
        const Frames f = impulseResponse(r, c.firstLeft + 20);
        EXPECT_EQ(firstNonZero(f.left), c.firstLeft) << c.preDelayMs << " ms";
        EXPECT_NE(f.left[c.firstLeft], 0.0);
    }
}

TEST(Reverb, AllpassesActByModelAndDiffusion) {
    // Right output at the first comb arrival plus each allpass delay: a diffuser that acts
    // adds its echo there, one that does not leaves the sample at exactly 0. (On the left,
    // 244 + 127 = 371 lets the last two cancel the second one's echo.)
    struct Case {
        double model;
        double diffusionPercent;
        bool active[4];
    };
    // Weights of 0 and 1 only: a half weight cancels the direct sound (next test), which
    // would also hide the later diffusers' taps.
    const Case cases[] = {
        {0, 0, {false, false, false, false}},
        {0, 50, {true, true, false, false}}, // the default ROOM
        {0, 100, {true, true, true, true}},
        {1, 50, {true, true, true, true}}, // HALL uses all four from the start of the range
        {2, 50, {true, true, true, true}}, // PLATE too
        {2, 0, {false, false, false, false}},
    };
    const std::size_t delays[4] = {630, 396, 269, 152};
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbModel] = c.model;
        p[ParamId::ReverbDiffusion] = c.diffusionPercent;
        ReverbStage r = makeReverb(p);
        const Frames f = impulseResponse(r, 4000);
        const std::vector<double>& out = f.right;
        const std::size_t arrival = static_cast<std::size_t>(r.combs[1][0].length);
        ASSERT_EQ(firstNonZero(out), arrival) << c.model;
        for (int j = 0; j < 4; ++j) {
            // A fractional comb length spreads the arrival over two samples.
            const double tap = std::fabs(out[arrival + delays[j]]) + std::fabs(out[arrival + delays[j] + 1]);
            if (c.active[j]) {
                EXPECT_GT(tap, 1e-4) << "model " << c.model << " diffusion " << c.diffusionPercent << " allpass " << j;
            } else {
                EXPECT_EQ(tap, 0.0) << "model " << c.model << " diffusion " << c.diffusionPercent << " allpass " << j;
            }
        }
    }
}

TEST(Reverb, DiffuserWeightBlendsTheDirectSound) {
    // ROOM, first comb arrival (0.11 from the left impulse, x 0.55 at the output). Each
    // acting diffuser first outputs -v; a half weight gives v + (-v - v) x 0.5 = 0.
    struct Case {
        double diffusionPercent;
        double atArrival;
    };
    const Case cases[] = {{0, 0.0605}, {25, 0.0}, {50, 0.0605}, {75, 0.0}, {100, 0.0605}};
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbDiffusion] = c.diffusionPercent;
        ReverbStage r = makeReverb(p);
        const Frames f = impulseResponse(r, 1215);
        EXPECT_NEAR(f.left[1214], c.atArrival, 1e-15) << c.diffusionPercent;
    }
}

TEST(Reverb, DampingLowPassesEveryCombPass) {
    // ROOM without diffusion: at 2 x 1214 samples only comb 0's second pass sounds. It
    // carries (1 - damping) of the first pass times the feedback, then decays by the
    // damping factor per sample.
    for (double dampingPercent : {0.0, 60.0, 100.0}) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbDiffusion] = 0;
        p[ParamId::ReverbDamping] = dampingPercent;
        ReverbStage r = makeReverb(p);
        const double damping = dampingPercent * 0.0085;
        const double feedback = r.combs[0][0].feedback;
        const Frames f = impulseResponse(r, 2431);
        EXPECT_NEAR(f.left[2428], 0.55 * 0.11 * (1.0 - damping) * feedback, 1e-15) << dampingPercent;
        EXPECT_NEAR(f.left[2429], 0.55 * 0.11 * (1.0 - damping) * feedback * damping, 1e-15) << dampingPercent;
        EXPECT_NEAR(f.left[2430], 0.55 * 0.11 * (1.0 - damping) * feedback * damping * damping, 1e-15);
    }
}

// The wet response of one channel without diffusion, early reflections, cuts,
// modulation or pre-delay, from the reverb's laws: 0.55 x the four combs on
// 0.11 x (left + right), each comb a read at its length (linear between the two
// nearest samples) whose output, low-passed by the damping d, is fed back:
//     C = T / (1 - fb (1 - d) T / (1 - d z^-1)),  T = (1 - f) z^-D + f z^-(D+1).
struct CombSetting {
    double scale;        // of the table lengths
    double feedbackAuto; // 0: from the decay time instead
    double decaySeconds;
};

std::complex<double> wetResponse(double sr, int channel, const CombSetting& s, double damping, double hz) {
    const double table[4] = {1116.0, 1277.0, 1422.0, 1557.0};
    const std::complex<double> zi = std::polar(1.0, -kTwoPi * hz / sr);
    std::complex<double> sum = 0.0;
    for (double length44k : table) {
        const double base = std::floor((length44k + 23.0 * channel) * sr / 44100.0);
        const double length = s.scale * base;
        const double feedback = s.feedbackAuto > 0.0
                                    ? s.feedbackAuto
                                    : std::min(std::exp(std::log(0.001) * length / sr / s.decaySeconds), 0.995);
        const double whole = std::floor(length), f = length - whole;
        const std::complex<double> tap = (1.0 - f) * std::pow(zi, whole) + f * std::pow(zi, whole + 1.0);
        sum += tap / (1.0 - feedback * (1.0 - damping) * tap / (1.0 - damping * zi));
    }
    return 0.55 * 0.11 * sum;
}

TEST(Reverb, DampingAndDecayShapeTheCombsOfBothChannels) {
    // Damping takes the highs out of every pass: at 0 % the combs ring alike at
    // every frequency, at 100 % (0.85) a pass at 8 kHz keeps a fraction of it.
    const double sr = 44100.0;
    const struct {
        const char* what;
        double model, decaySeconds;
        CombSetting combs;
    } cases[] = {
        {"ROOM, AUTO", 0, 0.0, {1.0, 0.29 * 0.45 + 0.66, 0.0}},
        {"HALL, 1.5 s", 1, 1.5, {(0.9 * 0.45 + 0.6) * 1.6, 0.0, 1.5}},
    };
    for (const auto& c : cases)
        for (double dampingPct : {0.0, 60.0, 100.0})
            for (int channel : {0, 1})
                for (double hz : {150.0, 1000.0, 8000.0}) {
                    ParamValues p = plainDefaults();
                    p[ParamId::ReverbDiffusion] = 0;
                    p[ParamId::ReverbDamping] = dampingPct;
                    p[ParamId::ReverbModel] = c.model;
                    p[ParamId::ReverbDecay] = c.decaySeconds;
                    ReverbStage r = makeReverb(p, sr);
                    // The input on the left only: both channels hear the mono sum.
                    const std::complex<double> got = test::sineResponse(
                        [&](double x) {
                            const Stereo out = r.process({x, 0.0});
                            return channel == 0 ? out.left : out.right;
                        },
                        hz / sr, static_cast<std::size_t>(8.0 * sr), static_cast<std::size_t>(sr), 1.0);
                    const std::complex<double> want = wetResponse(sr, channel, c.combs, 0.0085 * dampingPct, hz);
                    EXPECT_LT(std::abs(got - want), 1e-6 * std::abs(want) + 1e-9)
                        << c.what << ", damping " << dampingPct << ", channel " << channel << ", " << hz << " Hz: got "
                        << got << ", want " << want;
                }
}

TEST(Reverb, ZeroDiffusionStillFillsTheAllpasses) {
    ParamValues p = plainDefaults();
    p[ParamId::ReverbDiffusion] = 0;
    ReverbStage r = makeReverb(p);
    impulseResponse(r, 2000);
    for (const auto& channel : r.allpasses) {
        for (const ReverbAllpass& ap : channel) {
            double sum = 0.0;
            for (double v : ap.line.buffer)
                sum += std::fabs(v);
            EXPECT_GT(sum, 0.0);
        }
    }
}

struct Tap {
    bool left;
    std::size_t index;
    double value;
};

TEST(Reverb, FullEarlyReflectionsReplaceTheTail) {
    // Each input feeds its own channel's taps (7 and 19 ms on the left, 9 and
    // 16 ms on the right) and the other channel's cross tap at 31 ms.
    const struct {
        bool leftInput;
        Tap taps[3];
    } sides[] = {
        {true, {{true, 336, 0.46}, {true, 912, 0.31}, {false, 1488, 0.23}}},
        {false, {{false, 432, 0.46}, {false, 768, 0.31}, {true, 1488, 0.23}}},
    };
    for (const auto& side : sides)
        for (double preDelayMs : {0.0, 10.0}) {
            ParamValues p = plainDefaults();
            p[ParamId::ReverbEarlyReflections] = 100;
            p[ParamId::ReverbPreDelay] = preDelayMs;
            ReverbStage r = makeReverb(p);
            const std::size_t pd = static_cast<std::size_t>(preDelayMs * 48);
            for (std::size_t n = 0; n < 4000; ++n) {
                const double x = n == 0 ? 1.0 : 0.0;
                const Stereo out = r.process(side.leftInput ? Stereo{x, 0.0} : Stereo{0.0, x});
                double expectLeft = 0.0;
                double expectRight = 0.0;
                for (const Tap& t : side.taps)
                    if (t.index + pd == n) (t.left ? expectLeft : expectRight) = t.value;
                ASSERT_NEAR(out.left, expectLeft, 1e-12)
                    << (side.leftInput ? "left" : "right") << " input, pre-delay " << preDelayMs << " at " << n;
                ASSERT_NEAR(out.right, expectRight, 1e-12)
                    << (side.leftInput ? "left" : "right") << " input, pre-delay " << preDelayMs << " at " << n;
            }
        }
}

TEST(Reverb, NoEarlyReflectionsLeavesOnlyTheTail) {
    ReverbStage r = makeReverb(plainDefaults());
    const Frames f = impulseResponse(r, 1214);
    for (std::size_t n = 0; n < 1214; ++n) {
        ASSERT_EQ(f.left[n], 0.0) << n;
        ASSERT_EQ(f.right[n], 0.0) << n;
    }
}

TEST(Reverb, LowAndHighCutActFromHalfAHertz) {
    // The 0.46 reflection at sample 336 (everything before is silent) and the sample after it.
    const double c1000 = 1.0 - std::exp(-kTwoPi * 1000.0 / kRate);
    const double c20 = 1.0 - std::exp(-kTwoPi * 20.0 / kRate);
    const double a200 = std::exp(-kTwoPi * 200.0 / kRate);
    struct Case {
        double lowCutHz;
        double highCutHz;
        double at336;
        double at337;
    };
    const Case cases[] = {
        {0, 0, 0.46, 0.0},
        {0.4, 0.4, 0.46, 0.0}, // below half a hertz: off
        {0, 1000, 0.46 * c1000, 0.46 * c1000 * (1.0 - c1000)},
        {0, 10, 0.46 * c20, 0.46 * c20 * (1.0 - c20)}, // acts as 20 Hz
        {200, 0, 0.46, 0.46 * (a200 - 1.0)},
    };
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbEarlyReflections] = 100;
        p[ParamId::ReverbLowCut] = c.lowCutHz;
        p[ParamId::ReverbHighCut] = c.highCutHz;
        ReverbStage r = makeReverb(p);
        const Frames f = impulseResponse(r, 338);
        EXPECT_NEAR(f.left[336], c.at336, 1e-12) << c.lowCutHz << " / " << c.highCutHz;
        EXPECT_NEAR(f.left[337], c.at337, 1e-12) << c.lowCutHz << " / " << c.highCutHz;
    }
}

TEST(Reverb, HighCutStateRunsWhileOff) {
    ParamValues p = plainDefaults();
    p[ParamId::ReverbEarlyReflections] = 100;
    ReverbStage r = makeReverb(p);
    impulseResponse(r, 337);
    p[ParamId::ReverbHighCut] = 1000;
    r.updateCoefficients(p);
    const double c1000 = 1.0 - std::exp(-kTwoPi * 1000.0 / kRate);
    const double c20 = 1.0 - std::exp(-kTwoPi * 20.0 / kRate);
    // The state tracked the reflection at the 20 Hz floor while the filter was off.
    EXPECT_NEAR(r.process({0.0, 0.0}).left, 0.46 * c20 * (1.0 - c1000), 1e-12);
}

TEST(Reverb, WidthScalesTheSideOfTheWetSignal) {
    struct Case {
        double widthPercent;
        double left;
        double right;
    };
    // The left reflection alone: mid 0.23, side 0.23.
    const Case cases[] = {{0, 0.23, 0.23}, {100, 0.46, 0.0}, {200, 0.69, -0.23}};
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbEarlyReflections] = 100;
        p[ParamId::ReverbStereoWidth] = c.widthPercent;
        ReverbStage r = makeReverb(p);
        const Frames f = impulseResponse(r, 337);
        EXPECT_NEAR(f.left[336], c.left, 1e-12) << c.widthPercent;
        EXPECT_NEAR(f.right[336], c.right, 1e-12) << c.widthPercent;
    }
}

TEST(Reverb, ModulationDepthChangesTheTailOfBothChannels) {
    for (double depth : {0.0, 100.0}) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbModulationDepth] = depth;
        p[ParamId::ReverbModulationRate] = 2.0;
        ReverbStage plain = makeReverb(plainDefaults());
        ReverbStage modulated = makeReverb(p);
        double difference = 0.0;
        for (const Stereo& x : noiseFrames(20000, 1.0, 3)) {
            const Stereo a = plain.process({x.left, x.left});
            const Stereo b = modulated.process({x.left, x.left});
            difference += std::fabs(a.left - b.left) + std::fabs(a.right - b.right);
        }
        if (depth == 0.0) {
            EXPECT_EQ(difference, 0.0);
        } else {
            EXPECT_GT(difference, 1.0);
        }
    }
}

TEST(Reverb, WholeCombLengthsReadOneSampleLikeTheInterpolatedRead) {
    // A twin with modulation depth but rate 0 keeps m at exactly 0 on the interpolated
    // read; where every comb length is whole the stage reads one stored sample instead.
    struct Case {
        double model;
        double sizePercent;
        double decaySeconds;
        bool whole;
    };
    const Case cases[] = {
        {0, 45, 0, true},   // ROOM in AUTO: the table lengths
        {0, 0, 0, true},    // ... whatever the size
        {0, 45, 2, false},  // ROOM with a decay time is sized: 1.005 x base
        {1, 45, 0, false},  // HALL
        {2, 100, 3, false}, // PLATE
    };
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbModel] = c.model;
        p[ParamId::ReverbSize] = c.sizePercent;
        p[ParamId::ReverbDecay] = c.decaySeconds;
        p[ParamId::ReverbDiffusion] = 100;
        ReverbStage plain = makeReverb(p);
        p[ParamId::ReverbModulationDepth] = 50;
        p[ParamId::ReverbModulationRate] = 0;
        ReverbStage twin = makeReverb(p);
        EXPECT_EQ(plain.wholeCombs, c.whole) << "model " << c.model;
        ASSERT_GT(twin.modDepthSamples, 0.0);
        // Longer than the longest comb, so every comb feeds back several times.
        const std::vector<Stereo> x = test::noiseFrames(12000, 1.0, 8);
        ASSERT_NO_FATAL_FAILURE(test::expectSameOutput(plain, twin, 12000, [&](int n) { return x[n]; }))
            << "model " << c.model << " size " << c.sizePercent;
    }
}

TEST(Reverb, WholePreDelayAndReflectionTapsReadOneSampleLikeTheInterpolatedRead) {
    // A twin with the whole delays forgotten takes the interpolated reads: both must
    // agree in every bit, in the pre-delayed tail and in the early reflections.
    struct Case {
        double rate;
        double preDelayMs;
        bool wholePreDelay;
        bool wholeReflections;
    };
    const Case cases[] = {
        {48000, 25, true, true},     // 1200 samples; taps 336 to 1488 samples further
        {48000, 200, true, true},    // the longest pre-delay: the last tap near the line's end
        {48000, 0.01, false, false}, // below one sample: no pre-delay, fractional taps
        {44100, 10, true, false},    // 441 samples, but 7 ms is 308.7
        {44100, 25, false, false},   // 1102.5
        {96000, 12.5, true, true},
    };
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbPreDelay] = c.preDelayMs;
        p[ParamId::ReverbEarlyReflections] = 60;
        ReverbStage whole = makeReverb(p, c.rate);
        EXPECT_EQ(whole.wholePreDelay != 0, c.wholePreDelay) << c.rate << " Hz, " << c.preDelayMs << " ms";
        EXPECT_EQ(whole.wholeReflections, c.wholeReflections) << c.rate << " Hz, " << c.preDelayMs << " ms";
        ReverbStage interpolated = makeReverb(p, c.rate);
        interpolated.wholePreDelay = 0;
        interpolated.wholeReflections = false;
        // Long enough for the longest pre-delay to reach the combs and come round again.
        const int n = static_cast<int>(0.25 * c.rate) + 3000;
        const std::vector<Stereo> x = test::noiseFrames(static_cast<std::size_t>(n), 1.0, 9);
        ASSERT_NO_FATAL_FAILURE(test::expectSameOutput(whole, interpolated, n, [&](int i) { return x[i]; }))
            << c.rate << " Hz, " << c.preDelayMs << " ms";
    }
}

TEST(Reverb, CombReadsInsideTheLimitsSoundLikeTheLimitedRead) {
    // Real settings keep every comb read inside [1, N - 2], modulated or not, at every
    // rate: the limits are skipped. A twin told otherwise takes the limited read.
    struct Case {
        double rate;
        double model;
        double sizePercent;
        double modulationPercent;
    };
    const Case cases[] = {
        {8000, 2, 0, 100},     // PLATE at size 0: the shortest combs, at the lowest rate
        {48000, 1, 100, 100},  // HALL at full size: the longest
        {384000, 1, 100, 100}, // and the deepest modulation in samples
        {44100, 0, 45, 60},    // ROOM, sized by the decay below
    };
    for (const Case& c : cases) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbModel] = c.model;
        p[ParamId::ReverbSize] = c.sizePercent;
        p[ParamId::ReverbModulationDepth] = c.modulationPercent;
        p[ParamId::ReverbModulationRate] = 2.0;
        p[ParamId::ReverbDecay] = 1.5;
        ReverbStage inside = makeReverb(p, c.rate);
        ReverbStage limited = makeReverb(p, c.rate);
        EXPECT_TRUE(inside.combsInside) << c.rate << " Hz";
        limited.combsInside = false;
        const int n = 3 * static_cast<int>(inside.combs[1][3].line.size());
        const std::vector<Stereo> x = noiseFrames(static_cast<std::size_t>(n), 1.0, 12);
        ASSERT_NO_FATAL_FAILURE(test::expectSameOutput(inside, limited, n, [&](int i) { return x[i]; }))
            << c.rate << " Hz";
    }
    // A length that the modulation can take below 1, or one that is not a number, keeps the limits.
    for (const double length : {1.0, std::nan("")}) {
        ParamValues p = plainDefaults();
        p[ParamId::ReverbModulationDepth] = 50;
        ReverbStage r = makeReverb(p);
        ASSERT_TRUE(r.combsInside);
        r.combs[1][2].length = length;
        r.updateCoefficients(p); // the same size, decay and model: the lengths stay
        EXPECT_FALSE(r.combsInside) << length;
    }
}

TEST(Reverb, CombReadsFromADoubleIndexMatchTheLineRead) {
    // The comb's own read takes the write index and the line size as doubles; it
    // must give the line's read in every bit, wrap and limits included.
    ReverbComb comb;
    ASSERT_TRUE(comb.line.allocate(1000));
    comb.lineSize = 1000.0;
    for (std::size_t i = 0; i < comb.line.size(); ++i)
        comb.line.buffer[i] = std::sin(0.37 * static_cast<double>(i)) * 0.8;
    const double n = 1000.0;
    for (const std::uint64_t w : {0ull, 1ull, 500ull, 998ull, 999ull}) {
        comb.line.w = w;
        for (const double d : {1.0, 1.25, 0.3, -4.0, 499.999, 500.0, 997.75, n - 2.0, n - 1.5, 1e9, std::nan("")}) {
            const double x = static_cast<double>(w);
            EXPECT_TRUE(test::sameBits(comb.readAt(x, d), comb.line.read(d))) << "w " << w << " d " << d;
            if (d >= 1.0 && d <= n - 2.0) {
                EXPECT_TRUE(test::sameBits(comb.readInsideAt(x, d), comb.line.readInside(d)))
                    << "w " << w << " d " << d;
            }
        }
    }
}

TEST(Reverb, ResetRestoresTheFreshStage) {
    ParamValues p = plainDefaults();
    p[ParamId::ReverbModel] = 1;
    p[ParamId::ReverbEarlyReflections] = 30;
    p[ParamId::ReverbPreDelay] = 25;
    p[ParamId::ReverbModulationDepth] = 40;
    p[ParamId::ReverbLowCut] = 150;
    p[ParamId::ReverbHighCut] = 6000;
    ReverbStage used = makeReverb(p);
    ReverbStage fresh = makeReverb(p);
    for (const Stereo& x : noiseFrames(20000, 1.0, 4))
        used.process(x);
    used.reset();
    const std::vector<Stereo> x = noiseFrames(20000, 1.0, 5);
    ASSERT_NO_FATAL_FAILURE(test::expectSameOutput(used, fresh, 20000, [&](int n) { return x[n]; }));
}

TEST(Reverb, ExtremeSettingsStayFiniteAndBoundedWithoutAllocating) {
    constexpr double kAmplitude = 2.0;
    // Comb lines stay within u / (1 - 0.995), u <= 0.22 A; four combs; each allpass at most
    // triples; x 0.55; the low-cut at most doubles; width 200 % at most doubles.
    const double bound = 2.0 * 2.0 * 0.55 * 81.0 * 4.0 * 0.22 * kAmplitude / 0.005 + 4.0 * kAmplitude;
    for (double sr : {8000.0, 384000.0}) {
        for (double model : {0.0, 1.0, 2.0}) {
            ParamValues p = plainDefaults();
            p[ParamId::ReverbModel] = model;
            p[ParamId::ReverbSize] = 100;
            p[ParamId::ReverbDecay] = 20;
            p[ParamId::ReverbDamping] = 0;
            p[ParamId::ReverbDiffusion] = 100;
            p[ParamId::ReverbStereoWidth] = 200;
            p[ParamId::ReverbPreDelay] = 200;
            p[ParamId::ReverbEarlyReflections] = 50;
            p[ParamId::ReverbModulationDepth] = 100;
            p[ParamId::ReverbModulationRate] = 2;
            p[ParamId::ReverbLowCut] = 2000;
            p[ParamId::ReverbHighCut] = 20000;
            ReverbStage r = makeReverb(p, sr);
            const std::vector<Stereo> x = noiseFrames(static_cast<std::size_t>(sr * 2.0), kAmplitude, 6);
            double peak = 0.0;
            test::AllocationScope scope;
            for (std::size_t n = 0; n < x.size(); ++n) {
                if (n % 16 == 0) r.updateCoefficients(p);
                const Stereo y = r.process(x[n]);
                ASSERT_TRUE(std::isfinite(y.left) && std::isfinite(y.right)) << n;
                peak = std::fmax(peak, std::fmax(std::fabs(y.left), std::fabs(y.right)));
            }
            EXPECT_EQ(scope.allocations(), 0u);
            EXPECT_LE(peak, bound) << sr << " model " << model;
            EXPECT_GT(peak, 0.0);
        }
    }
}

} // namespace
} // namespace zorvane
