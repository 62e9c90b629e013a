//------------------------------------------------------------------------
// The plug-in class factory: a host asks it for the module's classes and
// creates instances through it. Same names and behaviour as the VST 3 SDK's
// CPluginFactory, written against the IPluginFactory3 interface.
//------------------------------------------------------------------------
#pragma once

#include "pluginterfaces/base/ipluginbase.h"

#include <atomic>
#include <vector>

namespace Steinberg {

// Creates one instance of a registered class; context is the pointer given at registration.
using FUnknownCreateFunction = FUnknown* (*)(void* context);

class CPluginFactory : public IPluginFactory3 {
public:
    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // Each overload returns false for a missing info or creation function.
    bool registerClass(const PClassInfo* info, FUnknownCreateFunction createFunc, void* context = nullptr);
    bool registerClass(const PClassInfo2* info, FUnknownCreateFunction createFunc, void* context = nullptr);
    bool registerClass(const PClassInfoW* info, FUnknownCreateFunction createFunc, void* context = nullptr);

    bool isClassRegistered(const FUID& cid);
    void removeAllClasses();

    //---FUnknown---
    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) SMTG_OVERRIDE;
    uint32 PLUGIN_API addRef() SMTG_OVERRIDE;
    uint32 PLUGIN_API release() SMTG_OVERRIDE;

    //---IPluginFactory---
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) SMTG_OVERRIDE;
    int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) SMTG_OVERRIDE;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString _iid, void** obj) SMTG_OVERRIDE;

    //---IPluginFactory2---
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) SMTG_OVERRIDE;

    //---IPluginFactory3---
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) SMTG_OVERRIDE;
    tresult PLUGIN_API setHostContext(FUnknown* context) SMTG_OVERRIDE;

protected:
    struct PClassEntry {
        PClassInfo2 info8;
        PClassInfoW info16;
        FUnknownCreateFunction createFunc{nullptr};
        void* context{nullptr};
        bool isUnicode{false};
    };

    PFactoryInfo factoryInfo;
    std::vector<PClassEntry> classes;
    std::atomic<uint32> refCount{1};
};

// The module's single factory while it exists (GetPluginFactory creates it).
extern IPluginFactory* gPluginFactory;

} // namespace Steinberg
