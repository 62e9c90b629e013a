#include "host/module.h"

#include "host/shared_library.h"
#include "host/strings.h"

#include <filesystem>

namespace zorvane::host {

using namespace Steinberg;

namespace {

using GetFactoryFunc = IPluginFactory*(PLUGIN_API*)();

template <size_t N> std::string fixedString(const char8 (&text)[N]) {
    size_t n = 0;
    while (n < N && text[n] != 0)
        ++n;
    return std::string(text, n);
}

template <size_t N> std::string fixedString16(const char16 (&text)[N]) { return toUtf8(text, N); }

} // namespace

std::string PluginModule::libraryPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path p = pathFromUtf8(path);
    if (fs::is_directory(p, ec)) {
        fs::path bundle = p;
        if (!bundle.has_filename()) bundle = bundle.parent_path();
        return utf8FromPath(bundleLibraryPath(bundle));
    }
    return path;
}

std::shared_ptr<PluginModule> PluginModule::load(const std::string& path, std::string& error) {
    std::shared_ptr<PluginModule> module(new PluginModule);
    if (!module->open(path, error)) return nullptr;
    return module;
}

bool PluginModule::open(const std::string& path, std::string& error) {
    libraryPath_ = libraryPath(path);
    const std::filesystem::path file = pathFromUtf8(libraryPath_);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = "Plug-in not found: " + libraryPath_;
        return false;
    }
    library_ = std::make_unique<SharedLibrary>();
    std::string why;
    if (!library_->open(file, why)) {
        error = "Cannot load the plug-in " + libraryPath_ + ": " + why;
        return false;
    }
    bool hasEntry = false;
    if (!library_->enter(hasEntry)) {
        error = std::string("The plug-in's ") + kModuleEntryName + " failed: " + libraryPath_;
        return false;
    }
    entered_ = hasEntry;
    auto getFactory = reinterpret_cast<GetFactoryFunc>(library_->symbol("GetPluginFactory"));
    if (!getFactory) {
        error = "Not a VST 3 module (no GetPluginFactory): " + libraryPath_;
        return false;
    }
    factory_ = getFactory();
    if (!factory_) {
        error = "The plug-in returned no factory: " + libraryPath_;
        return false;
    }
    context_ = std::make_unique<HostContext>();

    PFactoryInfo info;
    if (factory_->getFactoryInfo(&info) == kResultOk) {
        factoryInfo_.vendor = fixedString(info.vendor);
        factoryInfo_.url = fixedString(info.url);
        factoryInfo_.email = fixedString(info.email);
        factoryInfo_.flags = info.flags;
    }

    IPtr<IPluginFactory2> factory2 = queryAs<IPluginFactory2>(factory_);
    IPtr<IPluginFactory3> factory3 = queryAs<IPluginFactory3>(factory_);
    if (factory3) factory3->setHostContext(static_cast<Vst::IHostApplication*>(context_.get()));

    const int32 count = factory_->countClasses();
    for (int32 i = 0; i < count; ++i) {
        PClassInfo ci;
        if (factory_->getClassInfo(i, &ci) != kResultOk) continue;
        ClassInfo out;
        out.cid = FUID::fromTUID(ci.cid);
        out.cardinality = ci.cardinality;
        out.category = fixedString(ci.category);
        out.name = fixedString(ci.name);
        PClassInfo2 ci2;
        if (factory2 && factory2->getClassInfo2(i, &ci2) == kResultOk) {
            out.info2 = ClassDetails{fixedString(ci2.category),      fixedString(ci2.name),   ci2.classFlags,
                                     fixedString(ci2.subCategories), fixedString(ci2.vendor), fixedString(ci2.version),
                                     fixedString(ci2.sdkVersion)};
        }
        PClassInfoW ciw;
        if (factory3 && factory3->getClassInfoUnicode(i, &ciw) == kResultOk) {
            out.infoW =
                ClassDetails{fixedString(ciw.category),      fixedString16(ciw.name),   ciw.classFlags,
                             fixedString(ciw.subCategories), fixedString16(ciw.vendor), fixedString16(ciw.version),
                             fixedString16(ciw.sdkVersion)};
        }
        classes_.push_back(std::move(out));
    }
    return true;
}

PluginModule::~PluginModule() {
    if (factory_) factory_->release();
    factory_ = nullptr;
    if (library_ && entered_) library_->exit();
    library_.reset();
}

void* PluginModule::nativeHandle() const { return library_ ? library_->nativeHandle() : nullptr; }

IPtr<IPluginFactory> PluginModule::callGetPluginFactory() const {
    if (!library_) return {};
    auto getFactory = reinterpret_cast<GetFactoryFunc>(library_->symbol("GetPluginFactory"));
    if (!getFactory) return {};
    return owned(getFactory());
}

const ClassInfo* PluginModule::findClass(const std::string& category) const {
    for (const ClassInfo& c : classes_)
        if (c.category == category) return &c;
    return nullptr;
}

} // namespace zorvane::host
