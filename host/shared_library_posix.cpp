#include "host/shared_library.h"

#include <dlfcn.h>
#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

namespace zorvane::host {

namespace {

using ModuleEntryFunc = bool (*)(void*);
using ModuleExitFunc = bool (*)();

// dlopen maps a library's segments without comparing them with the file's
// size: a library cut short (a broken download or copy) faults with SIGBUS as
// soon as the loader touches a page past its end. Read the program headers
// first and refuse a file too short for what they describe. Anything that is
// no 64-bit ELF file is left to dlopen, which refuses it with its own reason.
bool truncatedElf(const std::filesystem::path& file, std::string& why) {
    std::ifstream in(file, std::ios::binary);
    Elf64_Ehdr header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) return false;
    std::uint64_t needed = header.e_phoff + std::uint64_t(header.e_phnum) * sizeof(Elf64_Phdr);
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    if (needed <= size && in.seekg(static_cast<std::streamoff>(header.e_phoff)) &&
        in.read(reinterpret_cast<char*>(segments.data()),
                static_cast<std::streamsize>(segments.size() * sizeof(Elf64_Phdr)))) {
        for (const Elf64_Phdr& s : segments)
            if (s.p_type == PT_LOAD) needed = std::max<std::uint64_t>(needed, s.p_offset + s.p_filesz);
    }
    if (needed <= size) return false;
    why =
        "the file is cut short (" + std::to_string(size) + " bytes; its segments need " + std::to_string(needed) + ")";
    return true;
}

} // namespace

const char* const kModuleEntryName = "ModuleEntry";

std::filesystem::path bundleLibraryPath(const std::filesystem::path& bundle) {
#if defined(__aarch64__)
    constexpr const char* kArchitecture = "aarch64-linux";
#else
    constexpr const char* kArchitecture = "x86_64-linux";
#endif
    return bundle / "Contents" / kArchitecture / (bundle.stem().native() + ".so");
}

bool SharedLibrary::open(const std::filesystem::path& file, std::string& why) {
    close();
    if (truncatedElf(file, why)) return false;
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* reason = ::dlerror();
        why = reason ? reason : "unknown error";
        return false;
    }
    return true;
}

bool SharedLibrary::enter(bool& present) {
    auto entry = reinterpret_cast<ModuleEntryFunc>(symbol("ModuleEntry"));
    present = entry != nullptr;
    return !entry || entry(handle_);
}

void SharedLibrary::exit() {
    if (auto exitFunc = reinterpret_cast<ModuleExitFunc>(symbol("ModuleExit"))) exitFunc();
}

void SharedLibrary::close() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

} // namespace zorvane::host
