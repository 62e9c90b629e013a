#include "effects/zeroed_pages.h"

#include <windows.h>

namespace zorvane {

// Committed pages read as zero and take physical memory only when touched.
void* mapZeroedPages(std::size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void unmapZeroedPages(void* pages, std::size_t /*bytes*/) noexcept {
    if (pages) ::VirtualFree(pages, 0, MEM_RELEASE);
}

} // namespace zorvane
