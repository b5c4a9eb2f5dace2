# Cross build of the Windows executable with MinGW-w64 (x86_64, posix thread model, whose
# libstdc++ has std::mutex for GoogleTest); programs run on this machine through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the .exe runs on a bare Windows without the MinGW run-time DLLs next to it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every target program runs through wine (cmake/wine-run.sh), in a prefix of its own inside the
# build tree, so that a fresh build directory starts from a clean prefix.
set(QV_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The wine prefix the target programs run in")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${QV_WINE_PREFIX})
