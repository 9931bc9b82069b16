#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>

// Under `valgrind --tool=callgrind --instr-atstart=no` a benchmark counts only what it brackets with
// these; without valgrind's header (or outside valgrind) they do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

// With FORMSHIFT_BENCH_ITERATIONS=N in the environment the case runs once, N iterations, instead of
// the runs of growing length Google Benchmark makes to find its count (at least `minTime` seconds
// long where given): callgrind's total divided by N is then the cost of one iteration.
inline benchmark::internal::Benchmark* countable(benchmark::internal::Benchmark* bench,
                                                 double minTime = 0.0) {
    if (const char* text = std::getenv("FORMSHIFT_BENCH_ITERATIONS"))
        if (const long iterations = std::strtol(text, nullptr, 10); iterations > 0)
            return bench->Iterations(iterations);
    return minTime > 0.0 ? bench->MinTime(minTime) : bench;
}
