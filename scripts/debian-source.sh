#!/usr/bin/env bash
# Fetches Debian's source packages (bookworm) into a folder through a private apt list: the system's apt
# configuration stays untouched and no root is needed. Unpacks them, or with --download-only leaves the
# downloaded files. Logs go to DIR/apt-update.log and DIR/apt-source.log.
#   scripts/debian-source.sh DIR [--download-only] PACKAGE[=VERSION]...
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: scripts/debian-source.sh DIR [--download-only] PACKAGE[=VERSION]..." >&2
    exit 2
fi
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
shift
download_only=()
if [ "$1" = "--download-only" ]; then
    download_only=(--download-only)
    shift
fi

apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$apt_dir/lists" -o APT::Sandbox::User=root)
apt-get update "${apt_options[@]}" >"$dir/apt-update.log" 2>&1 ||
    { echo "debian-source: apt-get update of the source list failed (see $dir/apt-update.log)" >&2; exit 1; }
cd "$dir"
for entry in "$@"; do
    apt-get source "${download_only[@]}" "${apt_options[@]}" "$entry" >>"$dir/apt-source.log" 2>&1 ||
        { echo "debian-source: apt-get source $entry failed (see $dir/apt-source.log)" >&2; exit 1; }
done
