# The libraries of the browser build, from the cache of scripts/web-deps.sh: the header-only packages
# and stb come as copies of their own folders, so that no native header reaches emcc.
set(web_prefix "${FORMSHIFT_WEB_DEPS}/prefix")

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${web_prefix}/include")
add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm INTERFACE "${web_prefix}/include")
set(TINYGLTF_INCLUDE_DIR "${web_prefix}/include/tinygltf" CACHE PATH "")

add_library(PkgConfig::STB STATIC IMPORTED)
set_target_properties(PkgConfig::STB PROPERTIES IMPORTED_LOCATION "${web_prefix}/lib/libstb.a")
target_include_directories(PkgConfig::STB INTERFACE "${web_prefix}/include/stb" "${web_prefix}/include")
set(STB_FOUND TRUE)

# WebGL 2 is part of emcc's runtime.
add_library(OpenGL::OpenGL INTERFACE IMPORTED)
set(OpenGL_OpenGL_FOUND TRUE)

# SDL2 and SDL2_mixer built static only: the names the native packages give their targets.
# emcc's own sysroot has a config for its SDL2 port, which would be downloaded: ours comes first.
find_package(SDL2 CONFIG REQUIRED PATHS "${web_prefix}/lib/cmake/SDL2" NO_DEFAULT_PATH)
find_package(SDL2_mixer CONFIG REQUIRED PATHS "${web_prefix}/lib/cmake/SDL2_mixer" NO_DEFAULT_PATH)
if(TARGET SDL2_mixer::SDL2_mixer-static AND NOT TARGET SDL2_mixer::SDL2_mixer)
    add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
    target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE SDL2_mixer::SDL2_mixer-static)
endif()
