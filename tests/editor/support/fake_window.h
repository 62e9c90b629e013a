#pragma once

#include "editor/editor.h"
#include "editor/platform_ui.h"
#include "edit_log.h"

#include <memory>

namespace zorvane::test {

// What a fake window lived through; kept by the test, so it survives the window.
struct WindowRecord {
    int created = 0;
    int invalidations = 0;
    bool captured = false;
    int captures = 0;
    int releases = 0;
    int leaveRequests = 0;
    int width = 0;
    int height = 0;
    void* parent = nullptr;
    // Like a real window system: releasing the capture reports its loss at once.
    bool reportCaptureLossOnRelease = true;
    Editor* editor = nullptr;
    EditLog* log = nullptr;
};

class FakeWindow : public EditorWindow {
public:
    explicit FakeWindow(WindowRecord& record) : record_(record) { ++record_.created; }
    ~FakeWindow() override {
        if (record_.log) record_.log->push_back(windowGone());
    }
    void invalidate() override { ++record_.invalidations; }
    void captureMouse() override {
        record_.captured = true;
        ++record_.captures;
    }
    void releaseMouse() override {
        ++record_.releases;
        const bool had = record_.captured;
        record_.captured = false;
        if (had && record_.reportCaptureLossOnRelease && record_.editor) record_.editor->onCaptureLost();
    }
    void trackMouseLeave() override { ++record_.leaveRequests; }
    void resize(int width, int height) override {
        record_.width = width;
        record_.height = height;
    }

private:
    WindowRecord& record_;
};

// Installs a window factory producing FakeWindows for as long as it lives.
class ScopedFakeWindows {
public:
    explicit ScopedFakeWindows(WindowRecord& record) {
        current() = &record;
        Editor::setWindowFactory(&make);
    }
    ~ScopedFakeWindows() {
        Editor::setWindowFactory(nullptr);
        current() = nullptr;
    }
    ScopedFakeWindows(const ScopedFakeWindows&) = delete;
    ScopedFakeWindows& operator=(const ScopedFakeWindows&) = delete;

    // A factory that fails, to see the view refuse to attach.
    static std::unique_ptr<EditorWindow> fail(Editor&, void*, Steinberg::FIDString) { return nullptr; }

private:
    static WindowRecord*& current() {
        static WindowRecord* record = nullptr;
        return record;
    }
    static std::unique_ptr<EditorWindow> make(Editor& editor, void* parent, Steinberg::FIDString) {
        WindowRecord& r = *current();
        r.editor = &editor;
        r.parent = parent;
        return std::make_unique<FakeWindow>(r);
    }
};

} // namespace zorvane::test
