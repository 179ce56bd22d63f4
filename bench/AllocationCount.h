#pragma once
#include <cstdint>

// Heap allocations made by the whole program so far (every operator new).
uint64_t AllocationCount();
