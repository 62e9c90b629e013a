#include "tools/render/preset_source.h"

#include "host/component_handler.h"
#include "host/host_context.h"
#include "host/strings.h"
#include "plugin/controller.h"
#include "presets/factory_bank.h"
#include "presets/preset_storage.h"

#include <filesystem>

namespace zorvane::render {

using namespace Steinberg;

namespace {

// A controller of our own, used only for its preset operations: it turns a
// preset into exactly the edits it would send a host. The sound itself comes
// from the loaded bundle, which receives these edits.
class PresetController {
public:
    PresetController() : controller_(new Controller) {
        controller_->initialize(static_cast<Vst::IHostApplication*>(&context_));
        controller_->setComponentHandler(&handler_);
    }
    ~PresetController() {
        controller_->setComponentHandler(nullptr);
        controller_->terminate();
        controller_->release();
    }
    Controller& get() { return *controller_; }
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> edits() const {
        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> out;
        for (const auto& call : handler_.callsOf(host::RecordingComponentHandler::Kind::PerformEdit))
            out.emplace_back(call.id, call.value);
        return out;
    }

private:
    host::HostContext context_;
    host::RecordingComponentHandler handler_;
    Controller* controller_;
};

bool isAllDigits(const std::string& s) {
    return !s.empty() && s.size() < 4 && s.find_first_not_of("0123456789") == std::string::npos;
}

} // namespace

std::vector<std::string> factoryPresetNames() {
    std::vector<std::string> names;
    for (const FactoryPreset& p : factoryPresetBank())
        names.emplace_back(p.name);
    return names;
}

bool resolvePreset(const std::string& spec, PresetEdits& out, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path = host::pathFromUtf8(spec);
    const bool isFile = hasPresetExtension(path) || (fs::is_regular_file(path, ec) && !isAllDigits(spec));

    PresetController pc;
    if (isFile) {
        PresetData preset;
        std::string message;
        if (!readPresetFile(path, preset, message)) {
            error = spec + ": " + message;
            return false;
        }
        if (!pc.get().loadPresetData(preset)) {
            error = spec + ": The preset cannot be applied.";
            return false;
        }
        out.name = preset.name;
        out.values = pc.edits();
        return true;
    }

    const auto names = factoryPresetNames();
    int index = -1;
    if (isAllDigits(spec)) {
        const int number = std::stoi(spec);
        if (number >= 1 && number <= static_cast<int>(names.size())) index = number - 1;
    } else {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == spec) index = static_cast<int>(i);
    }
    if (index < 0 || !pc.get().selectFactoryPreset(index)) {
        error = "Unknown preset \"" + spec + "\" (zorvane-render --list-presets shows the factory presets).";
        return false;
    }
    out.name = names[static_cast<size_t>(index)];
    out.values = pc.edits();
    return true;
}

} // namespace zorvane::render
