# Runs one of scripts/*-deps.sh, which fetch or build what a build needs once into a cache and print the
# cache's folder on their last line, and sets `out_var` to that folder; a failing script stops the configure.
function(formshift_dependency_cache script what out_var)
    execute_process(COMMAND "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scripts/${script}" OUTPUT_VARIABLE output
                    OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "scripts/${script} could not ${what}")
    endif()
    string(REGEX REPLACE ".*\n" "" folder "${output}")
    set(${out_var} "${folder}" PARENT_SCOPE)
endfunction()
