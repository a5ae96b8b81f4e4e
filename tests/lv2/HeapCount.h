#ifndef RITORNEL_HEAPCOUNT_H
#define RITORNEL_HEAPCOUNT_H

// Counts the heap calls (malloc, free and their kin, and so operator new and
// delete) that the thread makes while a HeapWatch lives. The test program
// itself defines the C library's allocation functions to count them; a
// build whose allocator is someone else's (AddressSanitizer's) counts nothing.
namespace lv2test {

struct HeapWatch {
    HeapWatch();
    ~HeapWatch();
};

bool heapCounted();          // false where the counting allocator is not in place
long heapCallsWatched();     // on every thread, since the program started
void refuseLargeAllocations(bool refuse);  // blocks of 256 kB or more fail

} // namespace lv2test

#endif
