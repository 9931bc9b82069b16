#!/usr/bin/env bash
# Builds the browser build's libraries (Bullet, Recast/Detour, SQLite, SDL2, SDL2_mixer, stb) with emcc
# from the Debian source packages of the versions the native build links, once, into a cache keyed by
# those versions, the compiler and the flags. Prints the cache folder on its last line.
#   scripts/web-deps.sh            (FORMSHIFT_WEB_CACHE overrides the cache's parent folder)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The C and C++ flags every library is built with; the game's own build uses the same ones.
web_flags="-O2 -ffp-contract=off"
cxx_flags="$web_flags -fwasm-exceptions"
# Bullet and Detour, where a level frame spends much of its time, are kept as bitcode and optimised with
# the game when it links (link-time optimisation, as the game's own files are).
lto_flags="-flto"

source_packages=(bullet recastnavigation sqlite3 libsdl2 libsdl2-mixer)
# The native build's binary package of each source package: its version picks the same sources.
declare -A native_package=(
    [bullet]=libbullet-dev [recastnavigation]=librecast-dev [sqlite3]=libsqlite3-dev
    [libsdl2]=libsdl2-dev [libsdl2-mixer]=libsdl2-mixer-dev
)

versions=()
for package in "${source_packages[@]}"; do
    version="$(dpkg-query -W -f='${source:Version}' "${native_package[$package]}" 2>/dev/null || true)"
    if [ -z "$version" ]; then
        echo "web-deps: ${native_package[$package]} is not installed (scripts/install-deps.sh installs it)" >&2
        exit 1
    fi
    versions+=("$package=$version")
done

compiler="$(emcc --version | head -n 1)"
key="$(printf '%s\n' "$compiler" "$web_flags" "$cxx_flags" "$lto_flags" "${versions[@]}" | cat - "$0" | sha256sum | cut -c1-16)"
cache_parent="${FORMSHIFT_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/formshift-web}"
cache="$cache_parent/$key"
if [ -f "$cache/complete" ]; then
    echo "$cache"
    exit 0
fi

echo "web-deps: building the browser's libraries into $cache (once)" >&2
rm -rf "$cache"
mkdir -p "$cache"
work="$cache/work"
prefix="$cache/prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"

# Emscripten's own cache is frozen read-only; the wasm-exception runtime libraries are added to a copy.
if ! cp -al /usr/share/emscripten/cache "$cache/em-cache" 2>/dev/null; then
    rm -rf "$cache/em-cache"
    cp -a /usr/share/emscripten/cache "$cache/em-cache"
fi
export EM_CACHE="$cache/em-cache" EM_FROZEN_CACHE="" NODE_PATH=/usr/share/nodejs

"$root/scripts/debian-source.sh" "$work" "${versions[@]}"
source_dir() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

cmake_library() { # NAME SOURCE-DIR EXTRA-FLAGS CMAKE-OPTIONS...
    local name="$1" source="$2" extra="$3"
    shift 3
    emcmake cmake -S "$source" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
        -DCMAKE_C_FLAGS_RELEASE="$web_flags $extra" -DCMAKE_CXX_FLAGS_RELEASE="$cxx_flags $extra" \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 &&
        cmake --build "$work/build-$name" -j "${FORMSHIFT_WEB_JOBS:-6}" >>"$work/$name.log" 2>&1 &&
        cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
        { echo "web-deps: building $name failed (see $work/$name.log)" >&2; exit 1; }
    echo "web-deps: $name built" >&2
}

cmake_library bullet "$(source_dir bullet)" "$lto_flags" -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF \
    -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF \
    -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
cmake_library recast "$(source_dir recastnavigation)" "$lto_flags" -DRECASTNAVIGATION_DEMO=OFF \
    -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF

# SQLite: the amalgamation made by its own build, compiled single-threaded (the browser has one thread).
sqlite="$(source_dir sqlite3)"
(
    cd "$sqlite" && ./configure >"$work/sqlite.log" 2>&1 && make sqlite3.c >>"$work/sqlite.log" 2>&1
) || { echo "web-deps: making SQLite's amalgamation failed (see $work/sqlite.log)" >&2; exit 1; }
emcc $web_flags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c "$sqlite/sqlite3.c" -o "$work/sqlite3.o"
emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
cp "$sqlite/sqlite3.h" "$sqlite/sqlite3ext.h" "$prefix/include/"
echo "web-deps: sqlite built" >&2

cmake_library sdl2 "$(source_dir libsdl2)" "" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF
cmake_library sdl2-mixer "$(source_dir libsdl2-mixer)" "" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF

# stb's implementations (Debian ships them only as a native shared library) and the header-only packages,
# each from its own folder so that no native header of /usr/include reaches emcc.
printf '#define STB_TRUETYPE_IMPLEMENTATION\n#include <stb_truetype.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n' >"$work/stb.c"
emcc $web_flags -I/usr/include/stb -c "$work/stb.c" -o "$work/stb.o"
emar rcs "$prefix/lib/libstb.a" "$work/stb.o"
mkdir -p "$prefix/include/stb" "$prefix/include/tinygltf"
cp /usr/include/stb/stb_truetype.h /usr/include/stb/stb_image_write.h /usr/include/stb/stb_image.h "$prefix/include/stb/"
cp /usr/include/tiny_gltf.h "$prefix/include/tinygltf/"
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/include/glm "$prefix/include/"

printf '%s\n' "$compiler" "$web_flags" "$cxx_flags" "$lto_flags" "${versions[@]}" >"$cache/versions"
rm -rf "$work"
touch "$cache/complete"
echo "$cache"
