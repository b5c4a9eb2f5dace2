#!/bin/sh
# CMake's C or C++ compiler for a macOS target, through zig's clang:
#   compiler.sh CACHE ZIG cc|c++ ARGS...
# CACHE holds what zig builds once per target (libc++, the C start files), so that it stays in
# the build tree. zig refuses the linker's -v, which CMake's compiler probe passes as -Wl,-v: it
# is dropped, and every other argument passes unchanged.
cache=$1 zig=$2 mode=$3
shift 3
for argument do
  shift
  [ "$argument" = -Wl,-v ] || set -- "$@" "$argument"
done
ZIG_GLOBAL_CACHE_DIR=$cache ZIG_LOCAL_CACHE_DIR=$cache exec "$zig" "$mode" "$@"
