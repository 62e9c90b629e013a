#include "editor/snapshot_interface.h"

namespace zorvane {

DEF_CLASS_IID(IZorvaneSnapshot)

} // namespace zorvane
