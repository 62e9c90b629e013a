#include "editor/x11/run_loop_hook.h"

#include <atomic>
#include <utility>

namespace zorvane::x11 {

using namespace Steinberg;

class RunLoopHandler final : public Linux::IEventHandler, public Linux::ITimerHandler {
public:
    explicit RunLoopHandler(std::function<void()> wake) : wake_(std::move(wake)) {}
    void detach() { wake_ = nullptr; }

    void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override { call(); }
    void PLUGIN_API onTimer() override { call(); }

    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (FUnknownPrivate::iidEqual(iid, Linux::IEventHandler::iid) ||
            FUnknownPrivate::iidEqual(iid, FUnknown::iid)) {
            *obj = static_cast<Linux::IEventHandler*>(this);
        } else if (FUnknownPrivate::iidEqual(iid, Linux::ITimerHandler::iid)) {
            *obj = static_cast<Linux::ITimerHandler*>(this);
        } else {
            *obj = nullptr;
            return kNoInterface;
        }
        addRef();
        return kResultOk;
    }
    uint32 PLUGIN_API addRef() override { return ++refs_; }
    uint32 PLUGIN_API release() override {
        const uint32 left = --refs_;
        if (left == 0) delete this;
        return left;
    }

private:
    void call() {
        if (!wake_) return;
        // `wake` may destroy the hook, which detaches and releases us: hold on to
        // ourselves and to the function until it has returned.
        addRef();
        const std::function<void()> wake = wake_;
        wake();
        release();
    }

    std::atomic<uint32> refs_{1};
    std::function<void()> wake_;
};

RunLoopHook::RunLoopHook(Linux::IRunLoop& runLoop, int fd, unsigned timerMs, std::function<void()> wake)
    : runLoop_(runLoop), handler_(new RunLoopHandler(std::move(wake))) {
    runLoop_.addRef();
    timerRegistered_ = runLoop_.registerTimer(handler_, timerMs) == kResultOk;
    if (fd >= 0) eventsRegistered_ = runLoop_.registerEventHandler(handler_, fd) == kResultOk;
}

RunLoopHook::~RunLoopHook() {
    if (eventsRegistered_) runLoop_.unregisterEventHandler(handler_);
    if (timerRegistered_) runLoop_.unregisterTimer(handler_);
    handler_->detach();
    handler_->release();
    runLoop_.release();
}

} // namespace zorvane::x11
