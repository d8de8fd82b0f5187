// Counts the heap allocations of the whole process through the global
// operator new and delete, which the test program that links
// allocation_counter.cpp replaces. On Linux the host library and the loaded
// module allocate through the program's operators as well; on Windows every
// DLL keeps its own, and the counter sees only the program's.
#pragma once

#include <cstdint>

namespace ruv_test {

struct AllocationCount {
    std::int64_t live;   // allocated and not yet freed
    std::uint64_t made;  // allocations since the program started
};

AllocationCount Allocations();

// True when allocations made inside the host library reach the counter.
bool CounterSeesHostAllocations();

}  // namespace ruv_test
