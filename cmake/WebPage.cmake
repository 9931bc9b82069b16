# The browser page: the windowed game (WebGL 2 through SDL2) with the browser's main and its seams,
# the game's files packed into formshift-web.data, and the page's own files beside them in page/.
if(NOT TARGET formshift_window)
    message(STATUS "Formshift: no SDL2 for the browser; only the headless game is built")
    return()
endif()

target_compile_options(formshift_window PRIVATE -sUSE_SDL=0)
file(GLOB BROWSER_SOURCES CONFIGURE_DEPENDS app/web/*.cpp)
set(page_dir "${CMAKE_CURRENT_BINARY_DIR}/page")
add_executable(formshift-web ${BROWSER_SOURCES})
target_compile_options(formshift-web PRIVATE -sUSE_SDL=0)
target_link_libraries(formshift-web PRIVATE formshift_window formshift_app formshift_game formshift_platform)
set_target_properties(formshift-web PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${page_dir}" SUFFIX ".js")

# SDL2 built from source needs these of emcc's library; in a file, as a shell would read the '$'.
set(library_functions "${CMAKE_CURRENT_BINARY_DIR}/library-functions.json")
file(WRITE "${library_functions}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
set(packed_folders scenes templates assets)
set(preload_options)
foreach(folder IN LISTS packed_folders)
    list(APPEND preload_options "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/${folder}@/game/${folder}")
endforeach()
target_link_options(formshift-web PRIVATE
    -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sENVIRONMENT=web -sINITIAL_MEMORY=134217728
    -sEXIT_RUNTIME=0 -lidbfs.js
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_functions}"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"ENV\",\"ccall\",\"addRunDependency\",\"removeRunDependency\"]"
    "SHELL:-s EXPORTED_FUNCTIONS=[\"_main\",\"_formshift_widget_rect\",\"_formshift_set_safe_area\",\"_formshift_setting\"]"
    "SHELL:--exclude-file *LICENSE*" ${preload_options})
# The packed files are inputs of the link.
file(GLOB_RECURSE packed_files CONFIGURE_DEPENDS scenes/* templates/* assets/*)
set_property(TARGET formshift-web APPEND PROPERTY LINK_DEPENDS ${packed_files})

# The page's files, the recorded wins a page can replay (?replay=NAME), the icons and the build's
# list of files with their digests (the page checks each download; the service worker caches them).
file(GLOB page_sources CONFIGURE_DEPENDS web/*.html web/*.js web/*.css web/*.webmanifest)
file(GLOB replay_files CONFIGURE_DEPENDS tests/scenarios/replays/win_*.json)
add_custom_command(TARGET formshift-web POST_BUILD
    COMMAND python3 "${CMAKE_SOURCE_DIR}/web/make-page.py" --page "${page_dir}" --source "${CMAKE_SOURCE_DIR}"
    VERBATIM)
set_property(TARGET formshift-web APPEND PROPERTY LINK_DEPENDS ${page_sources} ${replay_files}
             "${CMAKE_SOURCE_DIR}/web/make-page.py" "${CMAKE_SOURCE_DIR}/web/make-icons.py")
