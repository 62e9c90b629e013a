//------------------------------------------------------------------------
// CPluginFactory: class registry and instance creation for a plug-in module.
//------------------------------------------------------------------------
#include "public.sdk/source/main/pluginfactory.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

#include <cstring>

namespace Steinberg {

// The interface IDs of the view interfaces: no other SDK source of this
// subset defines them, and every module with an editor needs them.
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
DEF_CLASS_IID(IPlugViewContentScaleSupport)
#if SMTG_OS_LINUX
namespace Linux {
DEF_CLASS_IID(IEventHandler)
DEF_CLASS_IID(ITimerHandler)
DEF_CLASS_IID(IRunLoop)
} // namespace Linux
#endif

IPluginFactory* gPluginFactory = nullptr;

//------------------------------------------------------------------------
CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

//------------------------------------------------------------------------
CPluginFactory::~CPluginFactory() {
    if (gPluginFactory == this) gPluginFactory = nullptr;
}

//------------------------------------------------------------------------
tresult PLUGIN_API CPluginFactory::queryInterface(const TUID _iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(_iid, IPluginFactory3::iid) ||
        FUnknownPrivate::iidEqual(_iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual(_iid, IPluginFactory::iid) ||
        FUnknownPrivate::iidEqual(_iid, FUnknown::iid)) {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

//------------------------------------------------------------------------
uint32 PLUGIN_API CPluginFactory::addRef() { return ++refCount; }

//------------------------------------------------------------------------
uint32 PLUGIN_API CPluginFactory::release() {
    const uint32 left = --refCount;
    if (left == 0) delete this;
    return left;
}

//------------------------------------------------------------------------
bool CPluginFactory::registerClass(const PClassInfo* info, FUnknownCreateFunction createFunc, void* context) {
    if (!info || !createFunc) return false;

    PClassEntry entry;
    memcpy(entry.info8.cid, info->cid, sizeof(TUID));
    entry.info8.cardinality = info->cardinality;
    strncpy8(entry.info8.category, info->category, PClassInfo::kCategorySize);
    strncpy8(entry.info8.name, info->name, PClassInfo::kNameSize);
    entry.info16.fromAscii(entry.info8);
    entry.createFunc = createFunc;
    entry.context = context;
    entry.isUnicode = false;
    classes.push_back(entry);
    return true;
}

//------------------------------------------------------------------------
bool CPluginFactory::registerClass(const PClassInfo2* info, FUnknownCreateFunction createFunc, void* context) {
    if (!info || !createFunc) return false;

    PClassEntry entry;
    entry.info8 = *info;
    entry.info16.fromAscii(*info);
    entry.createFunc = createFunc;
    entry.context = context;
    entry.isUnicode = false;
    classes.push_back(entry);
    return true;
}

//------------------------------------------------------------------------
bool CPluginFactory::registerClass(const PClassInfoW* info, FUnknownCreateFunction createFunc, void* context) {
    if (!info || !createFunc) return false;

    PClassEntry entry;
    entry.info16 = *info;
    entry.createFunc = createFunc;
    entry.context = context;
    // Only the unicode description exists: the 8-bit queries report nothing for it.
    entry.isUnicode = true;
    classes.push_back(entry);
    return true;
}

//------------------------------------------------------------------------
bool CPluginFactory::isClassRegistered(const FUID& cid) {
    for (const auto& entry : classes) {
        if (FUnknownPrivate::iidEqual(cid, entry.info16.cid)) return true;
    }
    return false;
}

//------------------------------------------------------------------------
void CPluginFactory::removeAllClasses() { classes.clear(); }

//------------------------------------------------------------------------
tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
    if (!info) return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

//------------------------------------------------------------------------
int32 PLUGIN_API CPluginFactory::countClasses() { return static_cast<int32>(classes.size()); }

//------------------------------------------------------------------------
tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
    if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
    const PClassEntry& entry = classes[static_cast<size_t>(index)];
    *info = PClassInfo();
    if (entry.isUnicode) return kResultFalse;
    memcpy(info->cid, entry.info8.cid, sizeof(TUID));
    info->cardinality = entry.info8.cardinality;
    memcpy(info->category, entry.info8.category, sizeof(info->category));
    memcpy(info->name, entry.info8.name, sizeof(info->name));
    return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
    if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
    const PClassEntry& entry = classes[static_cast<size_t>(index)];
    if (entry.isUnicode) {
        *info = PClassInfo2();
        return kResultFalse;
    }
    *info = entry.info8;
    return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
    if (!info || index < 0 || index >= countClasses()) return kInvalidArgument;
    *info = classes[static_cast<size_t>(index)].info16;
    return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj) {
    if (!obj) return kInvalidArgument;
    *obj = nullptr;
    if (!cid || !_iid) return kInvalidArgument;

    for (const auto& entry : classes) {
        if (memcmp(entry.info16.cid, cid, sizeof(TUID)) != 0) continue;
        FUnknown* instance = entry.createFunc(entry.context);
        if (!instance) return kNoInterface;
        // The caller holds the reference queryInterface adds; ours goes.
        const tresult result = instance->queryInterface(_iid, obj);
        instance->release();
        if (result != kResultOk) {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

//------------------------------------------------------------------------
tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* /*context*/) {
    // The module needs nothing from the host at factory level.
    return kNotImplemented;
}

} // namespace Steinberg
