#!/usr/bin/env bash
# Fetches the sources of the math functions the native build compiles in place of glibc's: the C library
# math of Debian's musl source package, the same code emscripten's C library compiles for the browser
# build, so that sinf, tanf, atan2f, powf... give the same bits in both. Once, into a cache keyed by this
# script; prints the cache folder (its musl/ holds src/math, src/internal and arch/generic) on its last line.
#   scripts/native-deps.sh         (FORMSHIFT_NATIVE_CACHE overrides the cache's parent folder)
set -euo pipefail

key="$(sha256sum "$0" | cut -c1-16)"
cache_parent="${FORMSHIFT_NATIVE_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/formshift-native}"
mkdir -p "$cache_parent"
cache="$(cd "$cache_parent" && pwd)/$key"
if [ -f "$cache/complete" ]; then
    echo "$cache"
    exit 0
fi

echo "native-deps: fetching musl's math sources into $cache (once)" >&2
rm -rf "$cache"
work="$cache/work"
mkdir -p "$work"

# Only the upstream tarball is unpacked (Debian's changes leave the math alone), so dpkg-dev is not needed.
"$(dirname "$0")/debian-source.sh" "$work" --download-only musl
tarball="$(find "$work" -maxdepth 1 -name 'musl_*.orig.tar.gz' | head -n 1)"
[ -n "$tarball" ] || { echo "native-deps: no musl_*.orig.tar.gz in $work (see $work/apt-source.log)" >&2; exit 1; }
tar -xzf "$tarball" -C "$work"
source="$(find "$work" -maxdepth 1 -type d -name 'musl-[0-9]*' | head -n 1)"

mkdir -p "$cache/musl/src" "$cache/musl/arch"
cp -r "$source/src/math" "$source/src/internal" "$cache/musl/src/"
cp -r "$source/arch/generic" "$cache/musl/arch/"
cp "$source/COPYRIGHT" "$cache/musl/"
basename "$tarball" >"$cache/version"
rm -rf "$work"
touch "$cache/complete"
echo "$cache"
