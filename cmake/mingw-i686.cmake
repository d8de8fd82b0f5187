# Toolchain for 32-bit Windows: Debian's i686-w64-mingw32 compilers with the
# posix thread model (packages g++-mingw-w64-i686-posix, mingw-w64-i686-dev).
#
#   cmake --preset win32     (or -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
#
# Programs built here run on Linux under wine through CMake's cross-compiling
# emulator (scripts/wine-run), so CTest runs the Windows tests unchanged.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(RUV_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${RUV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RUV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RUV_MINGW_TRIPLE}-windres)
find_program(CMAKE_AR ${RUV_MINGW_TRIPLE}-gcc-ar-posix)
find_program(CMAKE_RANLIB ${RUV_MINGW_TRIPLE}-gcc-ranlib-posix)

# Libraries and headers come from the MinGW sysroot only; programs (the code
# generators and tools that run during the build) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${RUV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles in SSE2 registers, not in the x87 unit with its 80-bit excess
# precision, and no fused multiply-add contraction: every target computes
# the same doubles as the 64-bit Linux build.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -ffp-contract=off")

# Run the Windows programs (tests, test discovery, try_run) under wine, with
# a wine prefix inside the build folder.
get_filename_component(_ruv_wine_run "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_ruv_wine_run};--prefix=${CMAKE_BINARY_DIR}/.wine")
