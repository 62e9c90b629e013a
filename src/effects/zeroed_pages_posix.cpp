#include "effects/zeroed_pages.h"

#include <sys/mman.h>

namespace zorvane {

void* mapZeroedPages(std::size_t bytes) noexcept {
    if (bytes == 0) return nullptr;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void unmapZeroedPages(void* pages, std::size_t bytes) noexcept {
    if (pages) ::munmap(pages, bytes);
}

} // namespace zorvane
