#include "render_comparison.h"

#include <sndfile.h>

#include <cmath>
#include <limits>
#include <vector>

namespace zorvane::test {

namespace {

bool readAll(const std::filesystem::path& path, SF_INFO& info, std::vector<double>& samples, std::string& error) {
    info = SF_INFO{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        error = "cannot read " + path.string() + ": " + sf_strerror(nullptr);
        return false;
    }
    samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t read = sf_readf_double(file, samples.data(), info.frames);
    sf_close(file);
    if (read != info.frames) {
        error = "cannot read all of " + path.string();
        return false;
    }
    return true;
}

} // namespace

RenderComparison compareWavFiles(const std::filesystem::path& a, const std::filesystem::path& b) {
    RenderComparison result;
    SF_INFO infoA, infoB;
    std::vector<double> x, y;
    if (!readAll(a, infoA, x, result.error) || !readAll(b, infoB, y, result.error)) return result;
    if (infoA.channels != infoB.channels || infoA.samplerate != infoB.samplerate || infoA.frames != infoB.frames) {
        result.error = "the files differ in shape: " + std::to_string(infoA.channels) + " channels, " +
                       std::to_string(infoA.samplerate) + " Hz, " + std::to_string(infoA.frames) + " frames against " +
                       std::to_string(infoB.channels) + ", " + std::to_string(infoB.samplerate) + ", " +
                       std::to_string(infoB.frames);
        return result;
    }
    result.samples = x.size();
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i] == y[i]) continue;
        ++result.differing;
        const double d = std::fabs(x[i] - y[i]);
        result.largestDifference =
            std::isnan(d) ? std::numeric_limits<double>::infinity() : std::max(result.largestDifference, d);
    }
    return result;
}

} // namespace zorvane::test
