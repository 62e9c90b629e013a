#pragma once

#include "host/host_context.h"
#include "pluginterfaces/base/ipluginbase.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvane::host {

// Class strings as one factory interface reports them (IPluginFactory2 as
// they are; IPluginFactory3's UTF-16 converted to UTF-8).
struct ClassDetails {
    std::string category;
    std::string name;
    Steinberg::uint32 classFlags = 0;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
};

struct ClassInfo {
    Steinberg::FUID cid;
    Steinberg::int32 cardinality = 0;
    std::string category;              // PClassInfo
    std::string name;                  // PClassInfo
    std::optional<ClassDetails> info2; // when the factory offers IPluginFactory2
    std::optional<ClassDetails> infoW; // when the factory offers IPluginFactory3
};

class SharedLibrary;

struct FactoryInfo {
    std::string vendor;
    std::string url;
    std::string email;
    Steinberg::int32 flags = 0;
};

// A loaded VST 3 module: the library loaded (dlopen or LoadLibraryW), its entry
// point (ModuleEntry or InitDll), GetPluginFactory, the factory's information,
// instance creation; the exit point and unloading on destruction.
// Instances created from it must be released before it goes; PluginInstance
// keeps a shared_ptr to its module for that reason.
class PluginModule {
public:
    // `path` (UTF-8): a "X.vst3" bundle folder (the library is
    // Contents/x86_64-linux/X.so, aarch64-linux on ARM64, or Contents/x86_64-win/X.vst3 on Windows) or
    // a library file. Returns null with `error` set on failure.
    static std::shared_ptr<PluginModule> load(const std::string& path, std::string& error);
    // The library a bundle path resolves to (the path itself when it is no folder).
    static std::string libraryPath(const std::string& path);

    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    Steinberg::IPluginFactory* factory() const { return factory_; }
    const FactoryInfo& factoryInfo() const { return factoryInfo_; }
    const std::vector<ClassInfo>& classes() const { return classes_; }
    HostContext& hostContext() { return *context_; }
    const std::string& path() const { return libraryPath_; }
    // The dlopen handle or the HMODULE of the loaded library.
    void* nativeHandle() const;

    // Calls the module's GetPluginFactory again; the caller owns the returned
    // reference (the module's own reference is separate).
    Steinberg::IPtr<Steinberg::IPluginFactory> callGetPluginFactory() const;

    // First class with this category ("Audio Module Class", ...), or null.
    const ClassInfo* findClass(const std::string& category) const;

    // Creates an instance of `cid` for interface I; null when the factory refuses.
    template <typename I> Steinberg::IPtr<I> create(const Steinberg::FUID& cid) const {
        void* obj = nullptr;
        if (!factory_ || factory_->createInstance(cid.toTUID(), I::iid.toTUID(), &obj) != Steinberg::kResultOk || !obj)
            return {};
        return Steinberg::owned(static_cast<I*>(obj));
    }

private:
    PluginModule() = default;
    bool open(const std::string& path, std::string& error);

    std::string libraryPath_;
    std::unique_ptr<SharedLibrary> library_;
    bool entered_ = false;
    Steinberg::IPluginFactory* factory_ = nullptr;
    std::unique_ptr<HostContext> context_;
    FactoryInfo factoryInfo_;
    std::vector<ClassInfo> classes_;
};

} // namespace zorvane::host
