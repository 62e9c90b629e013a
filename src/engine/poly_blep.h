#pragma once

namespace zorvane {

// Two-sample polynomial band-limited step residual, for phase t in [0, 1) and
// phase increment dt. Subtracted at a saw's wrap, added/subtracted at a square's edges.
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        const double x = t / dt;
        return 2.0 * x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + 2.0 * x + 1.0;
    }
    return 0.0;
}

} // namespace zorvane
