// The WAV writer where there is no libsndfile (Windows): the file is encoded
// in memory and written through the same exclusive-create, flush and atomic
// replace that user presets use.
#include "tools/render/wav_file.h"

#include "host/strings.h"
#include "presets/storage_os.h"
#include "tools/render/wav_encoding.h"

#include <atomic>
#include <filesystem>

namespace zorvane::render {

namespace {
constexpr int kTemporaryNameAttempts = 64;
std::atomic<std::uint32_t> gTemporaryNameCounter{0};
} // namespace

bool writeWavFile(const std::string& path, const std::vector<double>& interleaved, int channels, int sampleRate,
                  SampleFormat format, std::string& error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& why) {
        error = "Cannot write " + path + ": " + why;
        return false;
    };
    std::vector<std::uint8_t> image;
    std::string why;
    if (!encodeWav(interleaved, channels, sampleRate, format, image, why)) return fail(why);

    const fs::path target = host::pathFromUtf8(path);
    if (!target.has_filename()) return fail("no file name.");
    const std::string pid = std::to_string(storage_os::currentProcessId());
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        // "." + name + ".tmp-<pid>-<n>" beside the target, built as a path so
        // that the name's UTF-16 form is kept as it is.
        fs::path name(".");
        name += target.filename();
        name += ".tmp-" + pid + "-" + std::to_string(gTemporaryNameCounter.fetch_add(1));
        const fs::path temporary = target.parent_path() / name;
        switch (storage_os::writeNewFile(temporary, image)) {
        case storage_os::CreateOutcome::AlreadyExists: continue;
        case storage_os::CreateOutcome::CannotCreate: return fail("cannot create a file in that folder.");
        case storage_os::CreateOutcome::WriteFailed:
            storage_os::removeFile(temporary);
            return fail("writing failed (is the disk full?).");
        case storage_os::CreateOutcome::Written: break;
        }
        if (storage_os::replaceFile(temporary, target)) return true;
        storage_os::removeFile(temporary);
        return fail("cannot replace the existing file.");
    }
    return fail("no free temporary file name.");
}

} // namespace zorvane::render
