# Cross build of the arm64 Linux program with Debian's aarch64 cross compiler
# (g++-aarch64-linux-gnu); programs run on this machine through qemu-aarch64 (qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(cross_prefix aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${cross_prefix}-gcc)
set(CMAKE_CXX_COMPILER ${cross_prefix}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static: the programs need no arm64 loader or libraries at run time, here or on the target.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# binfmt_misc may not be mounted, so every target program is started through the emulator by
# name; -L names the target's root for any program that is not static after all.
find_program(QV_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QV_QEMU_AARCH64} -L /usr/${cross_prefix})
