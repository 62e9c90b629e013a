#include "host/plug_frame.h"
#include "host/run_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace zorvane::host {
namespace {

using namespace Steinberg;

// Timer and event handlers that log into a shared trace.
struct Probe final : Linux::ITimerHandler, Linux::IEventHandler {
    Probe(std::string n, std::vector<std::string>& t) : name(std::move(n)), trace(t) {}
    void PLUGIN_API onTimer() override {
        trace.push_back(name);
        if (onTimerHook) onTimerHook();
    }
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override { trace.push_back(name + ":" + std::to_string(fd)); }
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }

    std::string name;
    std::vector<std::string>& trace;
    std::function<void()> onTimerHook;
    uint32 refs = 1;
};

TEST(ManualRunLoop, TimersFireOncePerElapsedIntervalInTimeOrder) {
    std::vector<std::string> trace;
    Probe fast("fast", trace), slow("slow", trace);
    ManualRunLoop loop;
    ASSERT_EQ(loop.registerTimer(&fast, 20), kResultOk);
    ASSERT_EQ(loop.registerTimer(&slow, 50), kResultOk);

    EXPECT_EQ(loop.tick(19), 0);
    EXPECT_TRUE(trace.empty());
    // Now 100 ms: fast at 20, 40, 60, 80, 100; slow at 50, 100 (registration order breaks the tie).
    EXPECT_EQ(loop.tick(81), 7);
    const std::vector<std::string> expected{"fast", "fast", "slow", "fast", "fast", "fast", "slow"};
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(loop.nowMs(), 100u);
    EXPECT_EQ(loop.tick(19), 0); // 119: fast is next due at 120
    EXPECT_EQ(loop.tick(1), 1);
    EXPECT_EQ(trace.back(), "fast");
}

TEST(ManualRunLoop, UnregisteringStopsATimerEvenFromItsOwnCallback) {
    std::vector<std::string> trace;
    ManualRunLoop loop;
    Probe once("once", trace);
    once.onTimerHook = [&] { loop.unregisterTimer(&once); };
    ASSERT_EQ(loop.registerTimer(&once, 50), kResultOk);
    EXPECT_EQ(once.refs, 2u); // the loop holds a reference while registered
    EXPECT_EQ(loop.tick(500), 1);
    EXPECT_EQ(trace, std::vector<std::string>{"once"});
    EXPECT_TRUE(loop.timers().empty());
    EXPECT_EQ(once.refs, 1u);
    EXPECT_NE(loop.unregisterTimer(&once), kResultOk);
    EXPECT_NE(loop.registerTimer(&once, 0), kResultOk);
    EXPECT_NE(loop.registerTimer(nullptr, 50), kResultOk);
}

TEST(ManualRunLoop, DispatchesOnlyReadableDescriptors) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<std::string> trace;
    Probe reader("reader", trace);
    ManualRunLoop loop;
    ASSERT_EQ(loop.registerEventHandler(&reader, fds[0]), kResultOk);

    EXPECT_EQ(loop.dispatchEvents(), 0); // nothing written yet
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_EQ(loop.dispatchEvents(), 1);
    EXPECT_EQ(trace, std::vector<std::string>{"reader:" + std::to_string(fds[0])});

    ASSERT_EQ(loop.unregisterEventHandler(&reader), kResultOk);
    EXPECT_EQ(loop.dispatchEvents(true), 0);
    EXPECT_EQ(reader.refs, 1u);
    ::close(fds[0]);
    ::close(fds[1]);
}

// A view that records onSize calls; everything else does nothing.
struct SizedView final : IPlugView {
    tresult PLUGIN_API isPlatformTypeSupported(FIDString) override { return kResultFalse; }
    tresult PLUGIN_API attached(void*, FIDString) override { return kResultOk; }
    tresult PLUGIN_API removed() override { return kResultOk; }
    tresult PLUGIN_API onWheel(float) override { return kResultFalse; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API onSize(ViewRect* r) override {
        sizes.push_back(*r);
        return kResultOk;
    }
    tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
    tresult PLUGIN_API setFrame(IPlugFrame*) override { return kResultOk; }
    tresult PLUGIN_API canResize() override { return kResultTrue; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID, void**) override { return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    std::vector<ViewRect> sizes;
};

TEST(RecordingPlugFrame, RecordsResizesAndGrantsThemWhenAsked) {
    SizedView view;
    RecordingPlugFrame frame;
    ViewRect big(0, 0, 2080, 1560);
    EXPECT_EQ(frame.resizeView(&view, &big), kResultOk);
    frame.setGrantResize(false);
    ViewRect small(0, 0, 520, 390);
    EXPECT_NE(frame.resizeView(&view, &small), kResultOk);
    EXPECT_NE(frame.resizeView(&view, nullptr), kResultOk);

    ASSERT_EQ(frame.resizes().size(), 2u);
    EXPECT_EQ(frame.resizes()[1].rect.getWidth(), 520);
    ASSERT_EQ(view.sizes.size(), 1u); // only the granted one reached the view
    EXPECT_EQ(view.sizes[0].getHeight(), 1560);
}

TEST(RecordingPlugFrame, HandsOutTheRunLoopOnlyWhenItHasOne) {
    ManualRunLoop loop;
    RecordingPlugFrame withLoop(&loop);
    RecordingPlugFrame without;
    auto found = queryAs<Linux::IRunLoop>(&withLoop);
    EXPECT_EQ(found.get(), static_cast<Linux::IRunLoop*>(&loop));
    EXPECT_FALSE(queryAs<Linux::IRunLoop>(&without));
    EXPECT_TRUE(queryAs<IPlugFrame>(&without));
}

} // namespace
} // namespace zorvane::host
