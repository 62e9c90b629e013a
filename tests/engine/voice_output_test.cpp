// The voice as a listener meets it: measured from the engine's output through
// its public calls, with every effect amount at 0, the stereo field neutral and
// "Output" at 0 dB, so the output is the voice sample through the two 18 Hz DC
// blockers and the 0.95 tanh limiter. Each expectation comes from the voice's
// own laws (oscillator, sub-oscillator, ladder, decimator, glide), worked out
// here in the frequency domain, never from the engine's coefficients.
#include "engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace zorvane {
namespace {

using test::render;
using test::setPlain;
using Complex = std::complex<double>;

constexpr double kPi = std::numbers::pi;

struct Setting {
    ParamId id;
    double plain;
};

// A steady, linear path after the ladder's saturator: "SINE", resonance 0 and
// drive 0 dB (the ladder input is then tanh(0.55 x) and its four poles are
// linear), no filter envelope, the ADSR held on a sustain of 100 % at velocity 1
// without accent (amplitude exactly 1), no glide, every effect off.
void makeCleanVoice(SynthEngine& e, double rate, std::initializer_list<Setting> more) {
    e.prepare(rate);
    const Setting clean[] = {
        {ParamId::Waveform, 2},         {ParamId::Resonance, 0},   {ParamId::Envelope, 0},
        {ParamId::FilterDrive, 0},      {ParamId::Accent, 0},      {ParamId::Glide, 0},
        {ParamId::AmpEnvelopeMode, 1},  {ParamId::AmpAttack, 1},   {ParamId::AmpSustain, 100},
        {ParamId::DistortionDryWet, 0}, {ParamId::DelayDryWet, 0}, {ParamId::ReverbDryWet, 0},
        {ParamId::Output, 0},
    };
    for (const Setting& s : clean)
        setPlain(e, s.id, s.plain);
    for (const Setting& s : more)
        setPlain(e, s.id, s.plain);
    e.reset(); // every smoothed value on its target, phases at 0
}

// The voice sample back from a left output sample: the limiter inverted.
double beforeLimiter(double out) { return 0.95 * std::atanh(out / 0.95); }

std::vector<Complex> dft(const std::vector<Complex>& x, int sign) {
    const std::size_t n = x.size();
    std::vector<Complex> y(n);
    for (std::size_t k = 0; k < n; ++k) {
        Complex sum = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            sum += x[j] * std::polar(1.0, sign * 2.0 * kPi * static_cast<double>((k * j) % n) / static_cast<double>(n));
        y[k] = sign > 0 ? sum / static_cast<double>(n) : sum;
    }
    return y;
}

// The steady state of a linear filter `h` (a function of z) driven by the
// periodic sequence `x` (one period): the periodic convolution, in the
// frequency domain.
template <class Response> std::vector<Complex> filterPeriodic(const std::vector<Complex>& x, Response h) {
    std::vector<Complex> spectrum = dft(x, -1);
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] *= h(std::polar(1.0, 2.0 * kPi * static_cast<double>(k) / static_cast<double>(x.size())));
    return dft(spectrum, +1);
}

// A cookbook low-pass section at `f` for `rate`, as z -> H(z).
auto lowpassSection(double f, double rate, double q) {
    const double w = 2.0 * kPi * f / rate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q), n = 1.0 + alpha;
    const double b0 = 0.5 * (1.0 - c) / n, b1 = 2.0 * b0, a1 = -2.0 * c / n, a2 = (1.0 - alpha) / n;
    return [=](Complex z) {
        const Complex zi = 1.0 / z;
        return (b0 + b1 * zi + b0 * zi * zi) / (1.0 + a1 * zi + a2 * zi * zi);
    };
}

struct VoiceCase {
    const char* what;
    double rate;
    int note, octave, transpose;
    double cutoff, subPercent;
    std::size_t periodSubSteps; // of the ladder input, at twice the rate; even
};

// One period of the output the voice's laws give for a case, as sample n after
// the note-on at a reset sees it (n mod the period).
std::vector<double> expectedPeriod(const VoiceCase& c) {
    const double twice = 2.0 * c.rate;
    const double pitch = 12.0 * c.octave + c.transpose + c.note;
    const double f = std::min(440.0 * std::exp2((pitch - 69.0) / 12.0), 0.18 * c.rate);
    const double dt = f / twice, subLevel = 0.007 * c.subPercent;
    const double fc = std::clamp(c.cutoff, 20.0, std::min(0.42 * c.rate, 18000.0));

    // The ladder input at sub-step j: the main sine from its phase before the
    // step, the sub from its own phase after it, half as fast.
    std::vector<Complex> u(c.periodSubSteps);
    for (std::size_t j = 0; j < u.size(); ++j) {
        const double main = std::sin(2.0 * kPi * std::fmod(static_cast<double>(j) * dt, 1.0));
        const double sub = std::sin(2.0 * kPi * std::fmod(static_cast<double>(j + 1) * dt * 0.5, 1.0));
        u[j] = std::tanh(0.55 * (main + subLevel * sub));
    }
    // Four prewarped one-poles at fc, then the two Butterworth sections at 0.42 fs, at 2 fs.
    const double g = std::tan(kPi * fc / twice);
    const auto decimatorA = lowpassSection(0.42 * c.rate, twice, 0.5411961);
    const auto decimatorB = lowpassSection(0.42 * c.rate, twice, 1.306563);
    const std::vector<Complex> v = filterPeriodic(u, [&](Complex z) {
        const Complex pole = g * (1.0 + 1.0 / z) / ((1.0 + g) - (1.0 - g) / z);
        return pole * pole * pole * pole * decimatorA(z) * decimatorB(z);
    });
    // Every second sub-step is kept; then x 1.5 and the two 18 Hz blockers at fs.
    std::vector<Complex> voice(u.size() / 2);
    for (std::size_t n = 0; n < voice.size(); ++n)
        voice[n] = v[2 * n + 1];
    const double a = std::exp(-2.0 * kPi * 18.0 / c.rate);
    const std::vector<Complex> out = filterPeriodic(voice, [&](Complex z) {
        const Complex blocker = (1.0 - 1.0 / z) / (1.0 - a / z);
        return 1.5 * blocker * blocker;
    });
    std::vector<double> period(out.size());
    for (std::size_t n = 0; n < out.size(); ++n)
        period[n] = out[n].real();
    return period;
}

TEST(VoiceOutput, SteadyNoteIsTheOscillatorsThroughTheLadderAndTheDecimator) {
    const VoiceCase cases[] = {
        // 440 Hz in 100 samples; the ladder's corner between the harmonics.
        {"ladder slope", 44000.0, 69, 0, 0, 1000.0, 0.0, 200},
        // The sub-oscillator's sine an octave down makes the period twice as long.
        {"sub an octave down", 44000.0, 69, 0, 0, 5000.0, 100.0, 400},
        {"half sub, low corner", 44000.0, 69, 0, 0, 300.0, 50.0, 400},
        // Octave and transpose add to the key: 33 + 36 - 12 is 57, 220 Hz.
        {"octave and transpose", 44000.0, 33, 3, -12, 2000.0, 0.0, 400},
        // 3520 Hz at 26400 Hz: its third harmonic at 0.4 fs, on the decimator's
        // slope, the corner at its limit 0.42 fs; the fifth and seventh (17.6 and
        // 24.64 kHz inside) come back mirrored at 8.8 and 1.76 kHz, as far down
        // as the decimator puts them.
        {"decimator", 26400.0, 105, 0, 0, 14000.0, 0.0, 30},
    };
    for (const VoiceCase& c : cases) {
        SynthEngine e;
        makeCleanVoice(e, c.rate,
                       {{ParamId::Cutoff, c.cutoff},
                        {ParamId::SubOscillator, c.subPercent},
                        {ParamId::Octave, static_cast<double>(c.octave)},
                        {ParamId::Transpose, static_cast<double>(c.transpose)}});
        e.noteOn(c.note, 1.0, -1);
        const std::vector<double> period = expectedPeriod(c);
        const auto settle = static_cast<std::size_t>(0.5 * c.rate); // the blockers' start has died (e^-56)
        double worst = 0.0, peak = 0.0;
        for (std::size_t n = 0; n < settle + 4 * period.size(); ++n) {
            const Stereo out = e.renderSample();
            ASSERT_EQ(out.left, out.right) << c.what << ", sample " << n;
            if (n < settle) continue;
            const double want = period[n % period.size()];
            worst = std::max(worst, std::fabs(beforeLimiter(out.left) - want));
            peak = std::max(peak, std::fabs(want));
        }
        EXPECT_GT(peak, 0.01) << c.what;
        EXPECT_LT(worst, 1e-9 * std::max(peak, 1.0)) << c.what;
    }
}

// The voice sample (before x 1.5 and the amplitude) back from a left output
// sample at the engine's start: the limiter and both 18 Hz blockers inverted,
// sample by sample from their rest at zero.
class VoiceFromOutput {
public:
    explicit VoiceFromOutput(double rate) : a_(std::exp(-2.0 * kPi * 18.0 / rate)) {}
    double next(double out) {
        double y = beforeLimiter(out);
        for (Blocker& b : blockers_) {
            const double x = b.x + y - a_ * b.y;
            b.x = x;
            b.y = y;
            y = x;
        }
        return y;
    }

private:
    struct Blocker {
        double x = 0.0, y = 0.0; // last input and output of the forward filter
    };
    double a_;
    Blocker blockers_[2]; // inverted in reverse order: the output's blocker first
};

// The saturating ladder and the decimator as their laws give them, one sub-step
// at a time at twice the rate, for a steady sine note from the engine's reset.
struct LadderLaw {
    double G, h, k, A;
    std::array<double, 4> s{};
    struct Section {
        double b0, b1, b2, a1, a2, z1 = 0.0, z2 = 0.0;
        Section(double f, double rate, double q) {
            const double w = 2.0 * kPi * f / rate, c = std::cos(w), alpha = std::sin(w) / (2.0 * q), n = 1.0 + alpha;
            b0 = b2 = 0.5 * (1.0 - c) / n;
            b1 = 2.0 * b0;
            a1 = -2.0 * c / n;
            a2 = (1.0 - alpha) / n;
        }
        double step(double x) {
            const double y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
    } first, second;

    LadderLaw(double rate, double fc, double resonancePct, double driveDb)
        : k(resonancePct * 0.0394), A(std::pow(10.0, driveDb * 0.05)), first(0.42 * rate, 2.0 * rate, 0.5411961),
          second(0.42 * rate, 2.0 * rate, 1.306563) {
        const double g = std::tan(kPi * fc / (2.0 * rate));
        G = g / (1.0 + g);
        h = 1.0 / (1.0 + g);
    }
    double step(double x) {
        const double S = (G * G * G * s[0] + G * G * s[1] + G * s[2] + s[3]) * h;
        double u = std::tanh(A * (0.55 * (1.0 + 0.18 * k) * x - k * S) / (1.0 + k * G * G * G * G)) / std::sqrt(A);
        for (double& si : s) {
            const double v = (u - si) * G;
            u = si + v;
            si = u + v;
        }
        return second.step(first.step(u));
    }
};

TEST(VoiceOutput, ResonanceAndDriveSaturateTheLadderAsItsLawSays) {
    const double rate = 48000.0;
    const struct {
        double resonancePct, driveDb, cutoff;
    } cases[] = {
        {50.0, 0.0, 800.0}, {100.0, 0.0, 800.0}, {78.0, 9.0, 450.0}, {100.0, 18.0, 2500.0}, {0.0, 18.0, 300.0}};
    for (const auto& c : cases) {
        SynthEngine e;
        makeCleanVoice(
            e, rate,
            {{ParamId::Cutoff, c.cutoff}, {ParamId::Resonance, c.resonancePct}, {ParamId::FilterDrive, c.driveDb}});
        e.noteOn(57, 1.0, -1); // 220 Hz
        LadderLaw law(rate, c.cutoff, c.resonancePct, c.driveDb);
        VoiceFromOutput voice(rate);
        const double dt = 220.0 / (2.0 * rate);
        double phase = 0.0, worst = 0.0, peak = 0.0;
        for (int n = 0; n < 24000; ++n) {
            double filterOut = 0.0;
            for (int sub = 0; sub < 2; ++sub) {
                filterOut = law.step(std::sin(2.0 * kPi * phase));
                phase += dt;
                if (phase >= 1.0) phase -= 1.0;
            }
            const double got = voice.next(e.renderSample().left) / 1.5;
            if (n < 100) continue; // the ADSR's 1 ms attack
            worst = std::max(worst, std::fabs(got - filterOut));
            peak = std::max(peak, std::fabs(filterOut));
        }
        EXPECT_GT(peak, 0.05) << "resonance " << c.resonancePct << ", drive " << c.driveDb;
        EXPECT_LT(worst, 1e-9) << "resonance " << c.resonancePct << ", drive " << c.driveDb;
    }
}

// The time a waveform crosses zero upwards, from one sample below zero and the
// next, by linear interpolation.
std::vector<double> upwardCrossings(const std::vector<double>& x) {
    std::vector<double> t;
    for (std::size_t n = 1; n < x.size(); ++n)
        if (x[n - 1] < 0.0 && x[n] >= 0.0) t.push_back(static_cast<double>(n - 1) + x[n - 1] / (x[n - 1] - x[n]));
    return t;
}

// The pitch (MIDI note) at sample `at`, from the lengths of the periods around it.
double pitchAt(const std::vector<double>& crossings, double rate, double at) {
    for (std::size_t i = 1; i + 1 < crossings.size(); ++i) {
        const double t0 = 0.5 * (crossings[i - 1] + crossings[i]), t1 = 0.5 * (crossings[i] + crossings[i + 1]);
        if (t0 <= at && at < t1) {
            const auto notePerPeriod = [&](std::size_t k) {
                return 69.0 + 12.0 * std::log2(rate / (crossings[k] - crossings[k - 1]) / 440.0);
            };
            const double w = (at - t0) / (t1 - t0);
            return notePerPeriod(i) + (notePerPeriod(i + 1) - notePerPeriod(i)) * w;
        }
    }
    return NAN;
}

TEST(VoiceOutput, GlideCoversItsShareOfTheIntervalInTheGlideTime) {
    // The glide's time constant is a third of the "Glide" time: after t ms of a
    // glide of g ms the pitch has covered 1 - exp(-t / (0.333 g)) of the way,
    // 95 % at t = g and 63 % at t = 0.333 g.
    const double rate = 48000.0;
    for (double glideMs : {50.0, 150.0, 400.0}) {
        SynthEngine e;
        makeCleanVoice(e, rate, {{ParamId::Cutoff, 14000.0}, {ParamId::Glide, glideMs}, {ParamId::SlideMode, 1}});
        e.noteOn(69, 1.0, -1);
        render(e, 9600);
        e.noteOn(81, 1.0, -1); // over the held key: LEGATO glides an octave up
        e.noteOff(69, -1);
        std::vector<double> out(static_cast<std::size_t>(rate * glideMs * 0.003));
        for (double& x : out)
            x = e.renderSample().left;
        const std::vector<double> crossings = upwardCrossings(out);
        for (double share : {0.333, 1.0, 2.0}) {
            const double t = share * glideMs;
            const double covered = (pitchAt(crossings, rate, t * 0.001 * rate) - 69.0) / 12.0;
            EXPECT_NEAR(covered, 1.0 - std::exp(-t / (0.333 * glideMs)), 2e-3) << "after " << t << " ms of " << glideMs;
        }
    }
}

} // namespace
} // namespace zorvane
