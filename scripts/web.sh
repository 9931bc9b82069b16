#!/usr/bin/env bash
# Sets up everything, builds the browser build into build/web/ and serves it at http://127.0.0.1:8080/.
#   scripts/web.sh [--host ADDR] [--port N] [--no-serve]
#   --host ADDR   serve on this address instead (e.g. the machine's address on the network, for a phone)
#   --no-serve    only build
set -euo pipefail
cd "$(dirname "$0")/.."

host=127.0.0.1
port=8080
serve=1
while [ $# -gt 0 ]; do
    case "$1" in
    --host)
        [ $# -ge 2 ] || { echo "web.sh: --host needs an address" >&2; exit 2; }
        host="$2"
        shift 2
        ;;
    --port)
        [[ $# -ge 2 && "$2" =~ ^[0-9]+$ ]] || { echo "web.sh: --port needs a number" >&2; exit 2; }
        port="$2"
        shift 2
        ;;
    --no-serve)
        serve=0
        shift
        ;;
    *)
        echo "web.sh: unknown option $1 (--host ADDR, --port N, --no-serve)" >&2
        exit 2
        ;;
    esac
done

scripts/install-deps.sh emscripten tcl dpkg-dev xz-utils nodejs python3
FORMSHIFT_WEB_DEPS="$(scripts/web-deps.sh | tail -n 1)"
export FORMSHIFT_WEB_DEPS
# A build configured with libraries of other flags keeps their paths in its cache: configure it afresh.
fresh=()
if [ -f build/web/CMakeCache.txt ] &&
    ! grep -qxF "FORMSHIFT_WEB_DEPS:PATH=$FORMSHIFT_WEB_DEPS" build/web/CMakeCache.txt; then
    fresh=(--fresh)
fi
cmake --preset web "${fresh[@]}" >/dev/null
cmake --build --preset web -j "${FORMSHIFT_WEB_JOBS:-$(nproc)}"

[ "$serve" -eq 1 ] || exit 0
echo "Formshift is served at http://$host:$port/ (Ctrl+C stops)"
exec python3 scripts/web-serve.py --directory build/web/page --bind "$host" --port "$port"
