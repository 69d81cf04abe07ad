# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model, which
# std::thread and std::jthread need). Executables link their runtime statically, so that
# they run under Wine, or on a bare Windows machine, without the compiler's DLLs.
#
# VELMO_WINDOWS_PREFIX: a folder with the Windows builds of what the core needs besides
# the toolchain (GoogleTest, the header-only JSON library); tools/windows/build-and-test.sh
# fills it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triple} ${VELMO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMO_WINDOWS_PREFIX)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# libstdc++ 12 waits on atomics here with a fallback that can miss a wake-up, which hangs
# std::stop_callback (so jthread stops and condition_variable_any waits) now and then;
# its semaphores then come from winpthreads instead.
set(CMAKE_CXX_FLAGS_INIT "-D_GLIBCXX_USE_POSIX_SEMAPHORE=1")

# Tests and tools built here run under Wine (tools/windows/wine-run.sh needs WINEPREFIX).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-run.sh)
