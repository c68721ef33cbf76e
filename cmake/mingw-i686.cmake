# Cross-build for 32-bit Windows with Debian's mingw-w64 (win32 threads) compilers:
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VELK_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${VELK_MINGW_PREFIX}-gcc)
set(CMAKE_CXX_COMPILER ${VELK_MINGW_PREFIX}-g++)
set(CMAKE_RC_COMPILER ${VELK_MINGW_PREFIX}-windres)

# The flame is plain double arithmetic to the last bit: keep doubles in SSE2
# registers, as on x86_64, rather than in the x87 unit's wider ones.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${VELK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
