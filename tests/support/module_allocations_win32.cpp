#include "support/module_allocations.h"

#include "support/alloc_counter.h"

#include <windows.h>

#include <atomic>
#include <cstring>

namespace zorvane::test {

namespace {

std::atomic<std::size_t> gModuleAllocations{0};

using MallocFunc = void* (*)(std::size_t);
using CallocFunc = void* (*)(std::size_t, std::size_t);
using ReallocFunc = void* (*)(void*, std::size_t);
using StrdupFunc = char* (*)(const char*);
using WcsdupFunc = wchar_t* (*)(const wchar_t*);

MallocFunc gMalloc = nullptr;
CallocFunc gCalloc = nullptr;
ReallocFunc gRealloc = nullptr;
StrdupFunc gStrdup = nullptr;
WcsdupFunc gWcsdup = nullptr;

void* countingMalloc(std::size_t size) {
    gModuleAllocations.fetch_add(1, std::memory_order_relaxed);
    return gMalloc(size);
}
void* countingCalloc(std::size_t count, std::size_t size) {
    gModuleAllocations.fetch_add(1, std::memory_order_relaxed);
    return gCalloc(count, size);
}
void* countingRealloc(void* p, std::size_t size) {
    gModuleAllocations.fetch_add(1, std::memory_order_relaxed);
    return gRealloc(p, size);
}
char* countingStrdup(const char* s) {
    gModuleAllocations.fetch_add(1, std::memory_order_relaxed);
    return gStrdup(s);
}
wchar_t* countingWcsdup(const wchar_t* s) {
    gModuleAllocations.fetch_add(1, std::memory_order_relaxed);
    return gWcsdup(s);
}

struct Redirect {
    const char* name;
    void** original; // where the imported function is kept while redirected
    void* counting;
};

const Redirect kRedirects[] = {
    {"malloc", reinterpret_cast<void**>(&gMalloc), reinterpret_cast<void*>(&countingMalloc)},
    {"calloc", reinterpret_cast<void**>(&gCalloc), reinterpret_cast<void*>(&countingCalloc)},
    {"realloc", reinterpret_cast<void**>(&gRealloc), reinterpret_cast<void*>(&countingRealloc)},
    {"_strdup", reinterpret_cast<void**>(&gStrdup), reinterpret_cast<void*>(&countingStrdup)},
    {"strdup", reinterpret_cast<void**>(&gStrdup), reinterpret_cast<void*>(&countingStrdup)},
    {"_wcsdup", reinterpret_cast<void**>(&gWcsdup), reinterpret_cast<void*>(&countingWcsdup)},
};

bool isCRuntime(const char* dll) {
    return _stricmp(dll, "msvcrt.dll") == 0 || _stricmp(dll, "ucrtbase.dll") == 0 ||
           _strnicmp(dll, "api-ms-win-crt-heap", 19) == 0;
}

void writeEntry(ULONGLONG* entry, void* value) {
    DWORD oldProtection = 0;
    ::VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &oldProtection);
    *entry = reinterpret_cast<ULONGLONG>(value);
    ::VirtualProtect(entry, sizeof *entry, oldProtection, &oldProtection);
}

// Calls `visit(entry, redirect)` for every import table entry of `module`
// that binds one of kRedirects from the C runtime.
template <typename Visit> int forEachAllocationImport(void* module, Visit visit) {
    auto* base = static_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return 0;
    int found = 0;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
        if (!isCRuntime(reinterpret_cast<const char*>(base + d->Name))) continue;
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA64*>(base + d->OriginalFirstThunk);
        auto* bound = reinterpret_cast<IMAGE_THUNK_DATA64*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++bound) {
            if (IMAGE_SNAP_BY_ORDINAL64(names->u1.Ordinal)) continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const Redirect& r : kRedirects) {
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), r.name) != 0) continue;
                visit(&bound->u1.Function, r);
                ++found;
            }
        }
    }
    return found;
}

} // namespace

ModuleAllocations::ModuleAllocations(const host::PluginModule& module) : module_(module.nativeHandle()) {
    if (!module_) return;
    redirected_ = forEachAllocationImport(module_, [](ULONGLONG* entry, const Redirect& r) {
        *r.original = reinterpret_cast<void*>(*entry);
        writeEntry(entry, r.counting);
    });
}

ModuleAllocations::~ModuleAllocations() {
    if (!module_ || redirected_ == 0) return;
    forEachAllocationImport(module_, [](ULONGLONG* entry, const Redirect& r) { writeEntry(entry, *r.original); });
}

std::size_t ModuleAllocations::count() const {
    return allocationCount() + gModuleAllocations.load(std::memory_order_relaxed);
}

} // namespace zorvane::test
