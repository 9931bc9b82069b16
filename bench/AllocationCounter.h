#pragma once

#include <cstdint>

// How many times the program has asked for heap memory so far. Linking AllocationCounter.cpp
// replaces the global operator new (every form) to count; the difference around a piece of work is
// what it allocated.
uint64_t allocationCount();
