#include "tools/render/wav_file.h"

#include <sndfile.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvane::render {

bool writeWavFile(const std::string& path, const std::vector<double>& interleaved, int channels, int sampleRate,
                  SampleFormat format, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path hidden(".");
    hidden += target.filename();
    hidden += ".tmp-XXXXXX";
    std::string tmpl = (dir / hidden).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        error = "Cannot write " + path + ": " + std::strerror(errno) + ".";
        return false;
    }
    const std::string temp = tmpl;
    // mkstemp makes the file private; give it the permissions a plain create would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    auto fail = [&](const std::string& why) {
        ::unlink(temp.c_str());
        error = "Cannot write " + path + ": " + why;
        return false;
    };

    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | (format == SampleFormat::Pcm16     ? SF_FORMAT_PCM_16
                                   : format == SampleFormat::Pcm24   ? SF_FORMAT_PCM_24
                                   : format == SampleFormat::Float32 ? SF_FORMAT_FLOAT
                                                                     : SF_FORMAT_DOUBLE);
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (!file) {
        const std::string why = sf_strerror(nullptr);
        ::close(fd);
        return fail(why + ".");
    }
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<size_t>(channels));
    sf_count_t written = 0;
    if (format == SampleFormat::Float64) {
        written = sf_writef_double(file, interleaved.data(), frames);
    } else {
        // The narrower formats are written from floats, as a 32-bit render produced them.
        const std::vector<float> narrow(interleaved.begin(), interleaved.end());
        written = sf_writef_float(file, narrow.data(), frames);
    }
    const std::string writeError = written == frames ? std::string() : std::string(sf_strerror(file));
    sf_write_sync(file);
    if (sf_close(file) != 0 && writeError.empty()) return fail("closing the file failed.");
    if (!writeError.empty()) return fail(writeError + ".");
    if (std::rename(temp.c_str(), path.c_str()) != 0) return fail(std::string(std::strerror(errno)) + ".");
    return true;
}

} // namespace zorvane::render
