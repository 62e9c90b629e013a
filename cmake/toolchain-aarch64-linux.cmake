# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu; the
# libraries the build links (libsndfile and what it needs) are the :arm64
# packages installed through multiarch (scripts/setup.sh). The programs run under
# qemu-aarch64, so ctest works from the build machine:
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_triple}-g++)
set(CMAKE_AR ${_triple}-gcc-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-gcc-ranlib CACHE FILEPATH "")
set(CMAKE_LIBRARY_ARCHITECTURE ${_triple})

# The cross toolchain's own tree, then the multiarch folders under /usr; CMake
# adds lib/aarch64-linux-gnu below each root. Programs come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reports the :arm64 packages only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${_triple}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The programs run with the dynamic loader (-L) and the C and C++ runtimes
# (LD_LIBRARY_PATH) of the cross toolchain's tree, the ones they were linked
# against; the other :arm64 libraries come from their multiarch folder. The
# loader of one glibc build with the C library of another (multiarch libc6:arm64
# is found first otherwise) hangs a program whose threads wait on each other.
find_program(ZORVANE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${ZORVANE_QEMU_AARCH64};-L;/usr/${_triple};-E;LD_LIBRARY_PATH=/usr/${_triple}/lib")
