#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

// How many times the program has asked for heap memory so far. Linking AllocationCounter.cpp
// replaces the global operator new (every form) to count; the difference around a piece of work is
// what it allocated.
uint64_t allocationCount();

// While on, every allocation also notes the call stack it came from (the first 4,096 distinct
// ones), so a run can say where a frame still allocates. Off by default: a stack walk per
// allocation would distort every timing.
void recordAllocationSites(bool on);
// The recorded stacks, most frequent first, `top` of them, each with its count, up to the frame
// loop; then forgets them.
void printAllocationSites(std::ostream& out, size_t top);
