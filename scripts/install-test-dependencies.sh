#!/usr/bin/env bash
# Installs from Debian's (or Ubuntu's) packages everything the tests, the benchmarks, the fuzzers,
# the Windows cross build, the package checks and the web page need; what is installed already
# is left alone.
# Runs apt-get as root, through sudo when started by another user.
set -euo pipefail

packages=(cmake ninja-build g++ clang googletest libgtest-dev libgmock-dev libbenchmark-dev
          tmux screen python3 mingw-w64 wine wine64 dpkg-dev groff-base emscripten nodejs chromium)
# The .deb as a distribution checks it.
packages+=(lintian)
# The arm64 cross build, its tests run through qemu.
packages+=(g++-aarch64-linux-gnu qemu-user)
# The web page's other two browser engines: Firefox ESR (WebDriver BiDi) and WebKitGTK's
# WebDriver, which needs an X display (xvfb-run).
packages+=(firefox-esr webkit2gtk-driver xvfb xauth)
# The tests on libc++, macOS's C++ library; the macOS build's check of its programs.
packages+=(libc++-dev libc++abi-dev file)

as_root=()
((EUID == 0)) || as_root=(sudo)
updated=false

install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "installing: ${missing[*]}"
  if ! $updated; then
    "${as_root[@]}" apt-get update -qq
    updated=true
  fi
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"
# libFuzzer and the sanitizers' run-time come in a package named after clang's major version,
# and so does llvm-lipo, which joins the two macOS programs into one.
clang_version=$(clang -dumpversion | cut -d. -f1)
install_missing "libclang-rt-$clang_version-dev" "llvm-$clang_version"

# axe-core (the browser tests' accessibility checker, tests/web) and xterm.js (the end-to-end tests'
# second terminal, tests/e2e/xterm): the versions pinned in their package.json files, installed
# beside them (node_modules), no lock file written. Debian's nodejs comes without npm.
command -v npm > /dev/null || install_missing npm
for folder in tests/web tests/e2e/xterm; do
  npm install --prefix "$(dirname "$0")/../$folder" --no-package-lock --no-audit --no-fund --silent
done
# zig, the macOS cross compiler pinned in cmake/zig/package.json, goes into the build tree:
# build/zig/node_modules, beside a copy of that package.json.
zig_dir=$(dirname "$0")/../build/zig
mkdir -p "$zig_dir"
cp "$(dirname "$0")/../cmake/zig/package.json" "$zig_dir/"
npm install --prefix "$zig_dir" --no-package-lock --no-audit --no-fund --silent
