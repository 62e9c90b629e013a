#pragma once

namespace zorvane {

// What a drawing backend keeps running for as long as one view lives, so that the
// view's window can paint. GDI+ has one (each editor starts GDI+ when it is made and
// shuts it down when it goes); Cairo needs none.
class DrawingSession {
public:
    virtual ~DrawingSession() = default;
};

} // namespace zorvane
