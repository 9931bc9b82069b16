# The native build's transcendental math functions: musl's, compiled from Debian's musl source package
# (scripts/native-deps.sh fetches it once; FORMSHIFT_MUSL_SOURCE names an unpacked tree instead). The
# browser build's C library compiles the same sources, so the simulation gives the same bits in both;
# glibc's sinf, tanf... differ from them in the last bit for some arguments. The objects are linked whole
# into every program, where they also take the place of glibc's for Bullet's and Detour's shared libraries.
include(${CMAKE_CURRENT_LIST_DIR}/DependencyScript.cmake)

set(FORMSHIFT_MUSL_SOURCE "" CACHE PATH "An unpacked musl source tree (default: scripts/native-deps.sh's)")
set(musl_source "${FORMSHIFT_MUSL_SOURCE}")
if(NOT musl_source)
    set(musl_source "$ENV{FORMSHIFT_MUSL_SOURCE}")
endif()
if(NOT musl_source)
    # Run at every configure (it answers from its cache at once), so a removed cache is fetched again.
    formshift_dependency_cache(native-deps.sh "fetch musl's math sources" deps_cache)
    set(musl_source "${deps_cache}/musl")
endif()

# Each function with the helpers and tables it calls; the exact ones (sqrt, floor, fmod...) stay glibc's.
set(musl_math_files
    sinf cosf sincosf tanf __sindf __cosdf __tandf __rem_pio2f __rem_pio2_large
    asinf acosf atanf atan2f expf exp2f exp2f_data logf logf_data log2f log2f_data log10f powf powf_data
    sin cos tan sincos __sin __cos __tan __rem_pio2 asin acos atan atan2
    exp exp_data exp2 log log_data log2 log2_data log10 pow pow_data
    __math_oflow __math_oflowf __math_uflow __math_uflowf __math_xflow __math_xflowf
    __math_invalid __math_invalidf __math_divzero __math_divzerof)
list(TRANSFORM musl_math_files PREPEND "${musl_source}/src/math/")
list(TRANSFORM musl_math_files APPEND ".c")
foreach(file IN LISTS musl_math_files)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} is missing: ${musl_source} is not an unpacked musl source tree")
    endif()
endforeach()

enable_language(C)
add_library(formshift_libm STATIC ${musl_math_files})
# The same optimisation in every build type (the results do not depend on it) and no fused multiply-adds,
# as in the browser build. musl's code, not ours: its own warnings stay out of -Werror.
target_compile_options(formshift_libm PRIVATE -O2 -ffp-contract=off -w -include
                                              "${CMAKE_CURRENT_LIST_DIR}/libm/musl-build.h")
target_include_directories(formshift_libm BEFORE PRIVATE "${CMAKE_CURRENT_LIST_DIR}/libm"
                                                          "${musl_source}/src/internal"
                                                          "${musl_source}/arch/generic")
set_target_properties(formshift_libm PROPERTIES POSITION_INDEPENDENT_CODE ON)
