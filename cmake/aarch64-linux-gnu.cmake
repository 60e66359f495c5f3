# Cross build for 64-bit ARM Linux with Debian's cross compilers
# (g++-aarch64-linux-gnu) against the arm64 multiarch packages of our
# dependencies (libsdl2-dev:arm64 and friends, in /usr/lib/aarch64-linux-gnu).
#
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# There is no sysroot: multiarch keeps the arm64 libraries beside the host's,
# and the shared headers in /usr/include serve both.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Test programs (and gtest's test discovery) run through the user-mode
# emulator. The loader must come from the same glibc as the libc.so.6 it
# loads: the multiarch libc6:arm64 (libc6-dev:arm64 brings it) puts both in
# /lib, and the emulator finds them there by itself. Only without it does -L
# point the emulator at the cross packages' copy. Never both: -L would take
# the cross loader, which lags the multiarch libc's updates, and with the two
# mismatched every new thread spins in pthread_create for ever (the
# navigation bake builds its tiles on threads).
find_program(ZV_QEMU_AARCH64 qemu-aarch64)
if(ZV_QEMU_AARCH64)
  if(EXISTS /lib/ld-linux-aarch64.so.1)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZV_QEMU_AARCH64})
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ZV_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
  endif()
endif()

# pkg-config must read the arm64 .pc files only, never the host's.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# No CMAKE_FIND_ROOT_PATH: with multiarch the target's libraries are found
# through CMAKE_LIBRARY_ARCHITECTURE (lib/aarch64-linux-gnu under each prefix),
# and the host's lib/x86_64-linux-gnu is never searched.
