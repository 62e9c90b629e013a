#include "tools/render/snapshot.h"

#include "editor/snapshot_interface.h"
#include "host/module.h"
#include "host/strings.h"
#include "tools/render/preset_source.h"

#include "pluginterfaces/gui/iplugview.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zorvane::render {

using namespace Steinberg;

namespace {

// Releases an interface pointer obtained from the plug-in.
template <typename T> struct Released {
    T* ptr = nullptr;
    ~Released() {
        if (ptr) ptr->release();
    }
};

bool applySound(host::PluginInstance& instance, const RenderOptions& options, std::string& error) {
    Vst::IEditController* controller = instance.controller();
    if (!options.preset.empty()) {
        PresetEdits edits;
        if (!resolvePreset(options.preset, edits, error)) return false;
        for (const auto& [id, value] : edits.values)
            controller->setParamNormalized(id, value);
    }
    for (const auto& [name, text] : options.settings) {
        const auto parameter = instance.findParameter(name);
        if (!parameter) {
            error = "Unknown parameter \"" + name + "\" (zorvane-render --list-params shows them).";
            return false;
        }
        const auto value = instance.parseValue(parameter->id, text);
        if (!value) {
            error = "Cannot set " + name + " to \"" + text + "\": the plug-in does not accept that value.";
            return false;
        }
        controller->setParamNormalized(parameter->id, *value);
    }
    return true;
}

} // namespace

bool writeEditorSnapshot(host::PluginInstance& instance, const std::string& path, int page, double scale,
                         std::string& error) {
    namespace fs = std::filesystem;
    if (path.empty()) {
        error = "The snapshot file name is empty.";
        return false;
    }
    if (page < -1 || page >= kSnapshotPageCount) {
        error = "Invalid page " + std::to_string(page) + " for --page (0 to 7).";
        return false;
    }
    if (!snapshotScaleValid(scale)) {
        error = "Invalid scale for --scale (0.25 to 8).";
        return false;
    }

    Released<IPlugView> view{instance.controller()->createView(Vst::ViewType::kEditor)};
    if (!view.ptr) {
        error = "The plug-in has no editor (it was built without one).";
        return false;
    }
    Released<IZorvaneSnapshot> snapshot;
    if (view.ptr->queryInterface(IZorvaneSnapshot::iid, reinterpret_cast<void**>(&snapshot.ptr)) != kResultOk ||
        !snapshot.ptr) {
        snapshot.ptr = nullptr;
        error = "The plug-in's editor cannot draw snapshots.";
        return false;
    }

    // The names are UTF-8; a std::string given to the file system would be read in
    // Windows' ANSI code page there.
    const std::string temporary = path + ".tmp-" + std::to_string(getpid());
    const fs::path temporaryPath = host::pathFromUtf8(temporary);
    const tresult painted = snapshot.ptr->renderPng(temporary.c_str(), page, scale);
    std::error_code ec;
    if (painted != kResultOk) {
        fs::remove(temporaryPath, ec);
        error = "Cannot write the snapshot " + path + ".";
        return false;
    }
    fs::rename(temporaryPath, host::pathFromUtf8(path), ec);
    if (ec) {
        fs::remove(temporaryPath, ec);
        error = "Cannot write the snapshot " + path + ".";
        return false;
    }
    return true;
}

int runSnapshot(const RenderOptions& options) {
    const auto fail = [](const std::string& message) {
        std::fprintf(stderr, "zorvane-render: %s\n", message.c_str());
        return 1;
    };
    const std::string& bundle = options.pluginPath;
    if (bundle.empty()) return fail("No plug-in given (use --plugin PATH.vst3).");

    std::string error;
    auto module = host::PluginModule::load(bundle, error);
    if (!module) return fail(error);
    auto instance = host::PluginInstance::create(module, error);
    if (!instance) return fail(error);
    if (!applySound(*instance, options, error)) return fail(error);
    if (!writeEditorSnapshot(*instance, options.snapshotFile, options.snapshotPage, options.snapshotScale, error))
        return fail(error);
    std::printf("Wrote %s (%d x %d)\n", options.snapshotFile.c_str(),
                static_cast<int>(kSnapshotWidth * options.snapshotScale),
                static_cast<int>(kSnapshotHeight * options.snapshotScale));
    return 0;
}

} // namespace zorvane::render
