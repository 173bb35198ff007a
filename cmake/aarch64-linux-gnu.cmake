# Cross build for 64-bit ARM Linux with Debian's cross compiler; programs
# built for the target run under qemu-user with the cross sysroot, so tests,
# test discovery and the bitmap generator work on an x86-64 machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(LUMARIS_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${LUMARIS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${LUMARIS_SYSROOT})

# libpng and zlib for arm64 are Debian's multiarch packages (libpng-dev:arm64):
# libraries in /usr/lib/aarch64-linux-gnu, headers in /usr/include beside the
# host's own. Only their headers are linked into a folder of their own, so no
# host header comes before the cross compiler's.
set(LUMARIS_ARM64_DEPS ${CMAKE_BINARY_DIR}/arm64-deps)
file(MAKE_DIRECTORY ${LUMARIS_ARM64_DEPS})
foreach(header png.h pngconf.h pnglibconf.h zlib.h zconf.h)
  file(CREATE_LINK /usr/include/${header} ${LUMARIS_ARM64_DEPS}/${header} SYMBOLIC)
endforeach()
set(PNG_PNG_INCLUDE_DIR ${LUMARIS_ARM64_DEPS})
set(PNG_LIBRARY /usr/lib/aarch64-linux-gnu/libpng16.so)
set(ZLIB_INCLUDE_DIR ${LUMARIS_ARM64_DEPS})
set(ZLIB_LIBRARY /usr/lib/aarch64-linux-gnu/libz.so)
# The C library, though, must be the cross compiler's, the one whose loader
# qemu runs: programs look in its folder first, for their libraries and for
# those of libpng (an RPATH, which unlike a RUNPATH covers both). A link
# option, not the flags' initial value, so older build folders get it too.
add_link_options(LINKER:--disable-new-dtags,-rpath,${LUMARIS_SYSROOT}/lib)
# pkg-config finds the arm64 packages' files only (FFmpeg's, when installed),
# never the host's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} /)
