#pragma once

// Under `valgrind --tool=callgrind --instr-atstart=no` a benchmark counts only what it brackets with
// these; without valgrind's header (or outside valgrind) they do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif
