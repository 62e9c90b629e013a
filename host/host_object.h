#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/smartpointer.h"

#include <atomic>
#include <tuple>

namespace zorvane::host {

// Reference counting for objects the host owns (handler, queues, frames, run loop, ...).
// Their lifetime belongs to the host-side owner, not to the plug-in's references: a
// plug-in that releases once too often must not be able to free host memory under the
// host's feet. The count is still kept so a test can see whether a plug-in let go.
class HostRefCount {
public:
    Steinberg::uint32 add() { return ++count_; }
    Steinberg::uint32 remove() { return count_ > 0 ? --count_ : 0; }
    Steinberg::uint32 value() const { return count_; }

private:
    std::atomic<Steinberg::uint32> count_{0};
};

// queryInterface helper: answers FUnknown and each listed interface of `self`.
template <typename Self, typename... Interfaces>
Steinberg::tresult hostQueryInterface(Self* self, const Steinberg::TUID iid, void** obj) {
    if (!obj) return Steinberg::kInvalidArgument;
    *obj = nullptr;
    bool found = false;
    auto check = [&](auto* iface, const Steinberg::FUID& id) {
        if (!found && Steinberg::FUnknownPrivate::iidEqual(iid, id.toTUID())) {
            iface->addRef();
            *obj = iface;
            found = true;
        }
    };
    (check(static_cast<Interfaces*>(self), Interfaces::iid), ...);
    if (!found && Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid.toTUID())) {
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        auto* unknown = static_cast<Steinberg::FUnknown*>(static_cast<First*>(self));
        unknown->addRef();
        *obj = unknown;
        found = true;
    }
    return found ? Steinberg::kResultOk : Steinberg::kNoInterface;
}

// The object's interface I through queryInterface, or null.
template <typename I> Steinberg::IPtr<I> queryAs(Steinberg::FUnknown* unknown) {
    void* obj = nullptr;
    if (!unknown || unknown->queryInterface(I::iid.toTUID(), &obj) != Steinberg::kResultOk || !obj) return {};
    return Steinberg::owned(static_cast<I*>(obj));
}

} // namespace zorvane::host

// Declares addRef/release/queryInterface for a host object with a HostRefCount member `refs_`.
#define ZORVANE_HOST_REFCOUNT_METHODS(Self, ...)                                                                       \
    Steinberg::uint32 PLUGIN_API addRef() override { return refs_.add(); }                                             \
    Steinberg::uint32 PLUGIN_API release() override { return refs_.remove(); }                                         \
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {                     \
        return ::zorvane::host::hostQueryInterface<Self, __VA_ARGS__>(this, iid, obj);                                 \
    }                                                                                                                  \
    Steinberg::uint32 referenceCount() const { return refs_.value(); }
