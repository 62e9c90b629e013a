#pragma once

#include <cstddef>

namespace zorvane {

// Memory straight from the system, zero-filled and mapped page by page only
// when first written, so the part that is only ever read or left alone costs
// nothing resident. Null when the system refuses. Release with the same size.
void* mapZeroedPages(std::size_t bytes) noexcept;
void unmapZeroedPages(void* pages, std::size_t bytes) noexcept;

} // namespace zorvane
