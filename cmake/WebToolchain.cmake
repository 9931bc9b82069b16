# The browser build: emcc from Debian's emscripten package, with the libraries scripts/web-deps.sh
# builds from Debian's source packages (FORMSHIFT_WEB_DEPS names their cache folder; the script is
# run, and builds them once, when it is not given).
if(NOT "$ENV{FORMSHIFT_WEB_DEPS}" STREQUAL "")
    # scripts/web.sh names the cache of the current versions and flags: it replaces the one an earlier
    # configure kept, which would otherwise link the libraries of the old flags.
    set(FORMSHIFT_WEB_DEPS "$ENV{FORMSHIFT_WEB_DEPS}"
        CACHE PATH "The browser's libraries (scripts/web-deps.sh)" FORCE)
endif()
if(NOT FORMSHIFT_WEB_DEPS)
    include(${CMAKE_CURRENT_LIST_DIR}/DependencyScript.cmake)
    formshift_dependency_cache(web-deps.sh "build the browser's libraries" FORMSHIFT_WEB_DEPS)
endif()
set(FORMSHIFT_WEB_DEPS "${FORMSHIFT_WEB_DEPS}" CACHE PATH "The browser's libraries (scripts/web-deps.sh)")

include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(APPEND CMAKE_FIND_ROOT_PATH "${FORMSHIFT_WEB_DEPS}/prefix")

# emcc adds runtime libraries to its cache while linking: the dependency cache holds a writable copy.
set(web_environment env "EM_CACHE=${FORMSHIFT_WEB_DEPS}/em-cache" "EM_FROZEN_CACHE=" "NODE_PATH=/usr/share/nodejs")
set(CMAKE_CXX_COMPILER_LAUNCHER ${web_environment} CACHE STRING "")
set(CMAKE_CXX_LINKER_LAUNCHER ${web_environment} CACHE STRING "")
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node --no-experimental-fetch CACHE STRING "")
