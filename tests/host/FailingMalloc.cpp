// Preloaded into Pd by the out-of-memory tests: while armed, malloc refuses
// every request whose size lies in a range, as it does when memory runs out.
// The tests arm it through ritornel_fail_mallocs, which they look up at run
// time, so the same test external runs with and without this library.
#include <cerrno>
#include <cstddef>

extern "C" {

void *__libc_malloc(size_t size);

namespace {
size_t failFrom = 0;  // 0: every request is served
size_t failTo = 0;
} // namespace

__attribute__((visibility("default"))) void ritornel_fail_mallocs(size_t from, size_t to)
{
    failFrom = from;
    failTo = to;
}

__attribute__((visibility("default"))) void *malloc(size_t size)
{
    if (failFrom && size >= failFrom && size <= failTo) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}

}
