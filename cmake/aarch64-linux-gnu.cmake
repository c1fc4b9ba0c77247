# Cross-building for ARM64 Linux (Raspberry Pi OS, Debian arm64) on a Debian
# x86-64 machine: Debian's g++-aarch64-linux-gnu, and the arm64 -dev packages
# installed beside the native ones (dpkg --add-architecture arm64). Used by
# scripts/build-arm64.sh.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Libraries of the arm64 packages live in /usr/lib/aarch64-linux-gnu.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# Programs built here (the test program's listing of its tests) run under
# qemu-user; the arm64 C library and loader come from Debian's libc6:arm64.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
