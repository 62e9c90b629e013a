#pragma once

// The Linux binding's own menus and messages as X11 windows (x11_popup_menu.h,
// x11_message_box.h), placed on the editor window. A dialog opened while an editor
// window handles an event (the click that started a flow) is placed on that window;
// one opened later in the same flow, from the run loop, on the window last seen.

#include "editor/x11/platform_ui_linux.h"

#include <memory>

namespace zorvane::x11 {

std::unique_ptr<OwnDialogs> makeDialogs();

} // namespace zorvane::x11
