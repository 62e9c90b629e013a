// What the host session test needs to know about exported WAV files, with
// messages a failing CI log can be read by:
//
//   ardour_export_check sound A.wav [FRAME]  A is finite and not silent, and
//                                            its first sound is at FRAME
//   ardour_export_check match A.wav B.wav    A and B play the same notes at the
//                                            same level
//
// Each prints one line of figures; the exit status is 0 when the check holds,
// 1 when it does not and 2 when a file cannot be read.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A sound read down to one channel (the sum of all of them), and the largest
// magnitude of any channel in each frame.
struct Sound {
    std::vector<double> mono;
    std::vector<double> loudest;
    int channels = 0;
    int rate = 0;
    double peak = 0.0;
    double rms = 0.0;
    bool finite = true;
};

bool readSound(const char* path, Sound& s) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "%s: cannot be read as a sound file (%s)\n", path, sf_strerror(nullptr));
        return false;
    }
    s.channels = info.channels;
    s.rate = info.samplerate;
    std::vector<double> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_double(file, frames.data(), info.frames);
    sf_close(file);
    if (got != info.frames) {
        std::fprintf(stderr, "%s: only %lld of %lld frames could be read\n", path, static_cast<long long>(got),
                     static_cast<long long>(info.frames));
        return false;
    }
    s.mono.assign(static_cast<size_t>(info.frames), 0.0);
    s.loudest.assign(static_cast<size_t>(info.frames), 0.0);
    double squares = 0.0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const double v = frames[i];
        if (!std::isfinite(v)) {
            s.finite = false;
            continue;
        }
        s.peak = std::max(s.peak, std::fabs(v));
        squares += v * v;
        const size_t frame = i / static_cast<size_t>(info.channels);
        s.mono[frame] += v;
        s.loudest[frame] = std::max(s.loudest[frame], std::fabs(v));
    }
    if (!frames.empty()) s.rms = std::sqrt(squares / static_cast<double>(frames.size()));
    return true;
}

// The first frame that is not silence. The plug-in writes exact zeros until a
// note starts and a note's very first sample may be tiny, so anything above
// -180 dBFS counts: this is the frame the first note was played at.
long onsetFrame(const Sound& s) {
    for (size_t i = 0; i < s.loudest.size(); ++i)
        if (s.loudest[i] > 1e-9) return static_cast<long>(i);
    return -1;
}

double dBFS(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -999.0; }

int checkSound(const char* path, long firstFrame) {
    Sound s;
    if (!readSound(path, s)) return 2;
    const double seconds = s.rate > 0 ? static_cast<double>(s.mono.size()) / s.rate : 0.0;
    std::printf("%s: %d channels, %d Hz, %.3f s, peak %.1f dBFS, rms %.1f dBFS, first sound at frame %ld\n", path,
                s.channels, s.rate, seconds, dBFS(s.peak), dBFS(s.rms), onsetFrame(s));
    if (!s.finite) {
        std::fprintf(stderr, "%s: holds samples that are not finite numbers\n", path);
        return 1;
    }
    // -60 dBFS rms is far below the quietest factory sound playing a note and
    // far above dither or denormal noise.
    if (s.rms < 1e-3) {
        std::fprintf(stderr, "%s: is silent (rms %.1f dBFS)\n", path, dBFS(s.rms));
        return 1;
    }
    if (firstFrame >= 0 && onsetFrame(s) != firstFrame) {
        std::fprintf(stderr, "%s: the first sound is at frame %ld, not at %ld\n", path, onsetFrame(s), firstFrame);
        return 1;
    }
    return 0;
}

// The lag of `y` against `x` (positive: y comes later) with the best
// normalised correlation, over every lag up to `maxLag`.
struct Alignment {
    long lag = 0;
    double correlation = -2.0;
};

Alignment bestAlignment(const std::vector<double>& x, const std::vector<double>& y, long maxLag) {
    const long n = static_cast<long>(std::min(x.size(), y.size()));
    Alignment best;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double xy = 0.0;
        double xx = 0.0;
        double yy = 0.0;
        for (long i = std::max(0L, -lag); i < n && i + lag < n; ++i) {
            const double a = x[static_cast<size_t>(i)];
            const double b = y[static_cast<size_t>(i + lag)];
            xy += a * b;
            xx += a * a;
            yy += b * b;
        }
        const double r = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
        if (r > best.correlation) best = {lag, r};
    }
    return best;
}

// The level of a sound, with the waveform taken out: the rectified signal
// through a 2 ms one-pole low-pass. Two renders of the same notes whose
// oscillators stand at different phases have different waveforms but the same
// envelope, so this lines up where the notes are, not where the wave is.
std::vector<double> envelope(const Sound& s) {
    std::vector<double> e(s.mono.size());
    const double k = 1.0 - std::exp(-1.0 / (0.002 * std::max(s.rate, 1)));
    double level = 0.0;
    for (size_t i = 0; i < e.size(); ++i) {
        level += k * (std::fabs(s.mono[i]) - level);
        e[i] = level;
    }
    return e;
}

// Whether b plays what a plays: the same level (rms within 1 dB) and the same
// envelope (correlation 0.95 or more, at whatever shift lines them up best).
// The shifts are printed too; see README.md for why a waveform shift is no
// timing error.
int checkMatch(const char* a, const char* b) {
    Sound sa;
    Sound sb;
    if (!readSound(a, sa) || !readSound(b, sb)) return 2;
    if (sa.rate != sb.rate) {
        std::fprintf(stderr, "%s runs at %d Hz, %s at %d Hz\n", a, sa.rate, b, sb.rate);
        return 1;
    }
    const long maxLag = sa.rate / 100; // 10 ms
    const Alignment wave = bestAlignment(sa.mono, sb.mono, maxLag);
    const Alignment envelopes = bestAlignment(envelope(sa), envelope(sb), maxLag);
    const double levelDifference = dBFS(sb.rms) - dBFS(sa.rms);
    std::printf("%s against %s: first sound at frames %ld and %ld; level %+.2f dB; waveforms best aligned at %+ld "
                "frames (correlation %.4f), envelopes at %+ld frames (correlation %.4f)\n",
                a, b, onsetFrame(sa), onsetFrame(sb), levelDifference, wave.lag, wave.correlation, envelopes.lag,
                envelopes.correlation);
    if (!(std::fabs(levelDifference) <= 1.0) || !(envelopes.correlation >= 0.95)) {
        std::fprintf(stderr, "%s and %s do not play the same notes at the same level\n", a, b);
        return 1;
    }
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: ardour_export_check sound A.wav [FRAME] | match A.wav B.wav\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string what = argv[1];
    if (what == "sound" && (argc == 3 || argc == 4)) return checkSound(argv[2], argc == 4 ? std::atol(argv[3]) : -1);
    if (what == "match" && argc == 4) return checkMatch(argv[2], argv[3]);
    return usage();
}
