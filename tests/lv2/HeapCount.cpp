/*
 * Stands in for the C library's allocation functions: each wrapper lets seen() note the request,
 * then passes it to glibc's own entry point or fails it. A HeapWatch marks its thread, and calls
 * made while the mark is set add to one total shared by all threads. With
 * RITORNEL_FOREIGN_ALLOCATOR defined the wrappers are left out, so heapCounted() gives false.
 */
#include "HeapCount.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void *__libc_memalign(size_t, size_t);
void __libc_free(void *);
}

namespace {

// A count rather than a flag, so that nested HeapWatch objects keep watching until the outermost
// one ends.
__thread int watching;  // initial-exec TLS: safe inside malloc
std::atomic<long> watchedCalls(0);
std::atomic<bool> refuseLarge(false);
std::atomic<bool> counterInPlace(false);
const size_t kLarge = 256 * 1024;

#ifndef RITORNEL_FOREIGN_ALLOCATOR
bool seen(size_t bytes)
{
    counterInPlace = true;
    if (watching) ++watchedCalls;
    return !(refuseLarge && bytes >= kLarge);
}
#endif

} // namespace

#ifndef RITORNEL_FOREIGN_ALLOCATOR
extern "C" {
void *malloc(size_t n) { return seen(n) ? __libc_malloc(n) : nullptr; }
void *calloc(size_t n, size_t size) { return seen(n * size) ? __libc_calloc(n, size) : nullptr; }
void *realloc(void *p, size_t n) { return seen(n) ? __libc_realloc(p, n) : nullptr; }
void *memalign(size_t a, size_t n) { return seen(n) ? __libc_memalign(a, n) : nullptr; }
void *aligned_alloc(size_t a, size_t n) { return seen(n) ? __libc_memalign(a, n) : nullptr; }
int posix_memalign(void **out, size_t a, size_t n)
{
    void *p = seen(n) ? __libc_memalign(a, n) : nullptr;
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void free(void *p)
{
    // Freeing null is not counted; size 0 keeps a free below the refusal limit.
    if (p) seen(0);
    __libc_free(p);
}
}
#endif

namespace lv2test {

HeapWatch::HeapWatch() { ++watching; }
HeapWatch::~HeapWatch() { --watching; }

bool heapCounted()
{
    void *probe = malloc(16);
    free(probe);
    return counterInPlace;
}

long heapCallsWatched() { return watchedCalls; }

void refuseLargeAllocations(bool refuse) { refuseLarge = refuse; }

} // namespace lv2test
