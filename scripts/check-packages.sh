#!/usr/bin/env bash
# Checks the packages that `cmake --workflow --preset package` (and, when given, `cpack --preset
# windows` and `cpack --preset macos`) made: each holds the program, the manual page and its Italian
# translation (where `man -L it` finds it), the README and the licence; the .deb installs them under
# /usr with a changelog and a copyright file, both manual pages render without a warning, and lintian (where it is installed) finds nothing wrong but
# the missing contact address; the macOS program is one file for both Mac processors.
#   scripts/check-packages.sh build/package [build/windows] [build/macos]   (an empty folder name skips one)
set -euo pipefail
linux=${1:?the Linux package build folder}
windows=${2:-}
macos=${3:-}
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# holds LISTING PATH...: every path is a line of the listing, with or without a leading ./ or folder.
holds() {
  local listing=$1 path
  shift
  for path in "$@"; do
    if ! grep -Eq "(^|/)${path//./\\.}\$" <<<"$listing"; then
      echo "missing $path"
      failed=1
    fi
  done
}

one() {
  local found=("$@")
  if ((${#found[@]} != 1)) || [[ ! -f ${found[0]} ]]; then
    echo "want one package, found: ${found[*]}" >&2
    exit 1
  fi
  echo "${found[0]}"
}

deb=$(one "$linux"/quintoravela_*.deb)
echo "-- $deb"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Architecture\):/  &/p'
holds "$(dpkg-deb --fsys-tarfile "$deb" | tar -t)" \
  usr/bin/quintoravela usr/share/man/man1/quintoravela.1.gz usr/share/man/it/man1/quintoravela.1.gz \
  usr/share/doc/quintoravela/README.md usr/share/doc/quintoravela/LICENSE \
  usr/share/doc/quintoravela/changelog.gz usr/share/doc/quintoravela/copyright
dpkg-deb -x "$deb" "$work/deb"
"$work/deb/usr/bin/quintoravela" 1 -5 6 >/dev/null || { echo "the packaged program does not run"; failed=1; }
for page in man1/quintoravela.1.gz it/man1/quintoravela.1.gz; do
  if warnings=$(zcat "$work/deb/usr/share/man/$page" | groff -man -ww -z 2>&1) && [[ -z $warnings ]]; then
    echo "  manual page $page renders without warnings"
  else
    echo "manual page $page: ${warnings:-groff failed}"
    failed=1
  fi
done
# man finds the Italian page by its language, as it would once installed.
if command -v man >/dev/null; then
  if MANPATH="$work/deb/usr/share/man" man -L it -w quintoravela 2>/dev/null | grep -q '/it/man1/quintoravela\.1\.gz$'; then
    echo "  man -L it quintoravela finds the Italian page"
  else
    echo "man -L it quintoravela does not find the Italian page"
    failed=1
  fi
fi

# There is no contact address yet (see the README): those two tags are expected, no other.
if command -v lintian >/dev/null; then
  if complaints=$(lintian "$deb" 2>&1 | grep -E '^[EW]: ' | grep -Ev ' (malformed-contact|bogus-mail-host-in-debian-changelog) '); then
    echo "lintian: $complaints"
    failed=1
  else
    echo "  lintian: nothing but the missing contact address"
  fi
else
  echo "  lintian is not installed: the .deb is not checked as a distribution would"
fi

# What the .tar.gz archives hold, for Linux and for macOS alike.
archive_files=(bin/quintoravela share/man/man1/quintoravela.1.gz share/man/it/man1/quintoravela.1.gz
               share/doc/quintoravela/README.md share/doc/quintoravela/LICENSE)
tarball=$(one "$linux"/quintoravela-*.tar.gz)
echo "-- $tarball"
holds "$(tar -tzf "$tarball")" "${archive_files[@]}"

if [[ -n $windows ]]; then
  zip=$(one "$windows"/quintoravela-*.zip)
  echo "-- $zip"
  holds "$(cmake -E tar -tf "$zip")" \
    bin/quintoravela.exe share/man/man1/quintoravela.1 share/man/it/man1/quintoravela.1 \
    share/doc/quintoravela/README.md share/doc/quintoravela/LICENSE
fi

if [[ -n $macos ]]; then
  macos_tarball=$(one "$macos"/quintoravela-*-macos-universal.tar.gz)
  echo "-- $macos_tarball"
  holds "$(tar -tzf "$macos_tarball")" "${archive_files[@]}"
  # Built and linked here, never run: `file` is the check that it is a program for both processors.
  mkdir "$work/macos"
  tar -xzf "$macos_tarball" -C "$work/macos"
  description=$(file -b "$work"/macos/*/bin/quintoravela)
  echo "  $description"
  # The two processors come in either order.
  universal='^Mach-O universal binary with 2 architectures: .*Mach-O 64-bit (arm64 executable.*Mach-O 64-bit x86_64|x86_64 executable.*Mach-O 64-bit arm64) executable'
  if [[ ! $description =~ $universal ]]; then
    echo "the macOS program is not one program for arm64 and x86_64"
    failed=1
  fi
fi

((failed == 0)) && echo "packages: all there"
exit "$failed"
