// Large blocks from operator new (the editor's text and style buffers, the undo history) are backed
// by huge pages where the system allows them on request. Filling a 100 MB buffer then takes about
// fifty page faults instead of twenty-five thousand, which is most of the time a large file takes
// to open. Only the memory is advised; it comes from and goes back to malloc as before.
//
// This file is compiled into each program, never into a library: replacing the global operator
// new is the program's decision.
#include "largeblocks.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if TW_LARGE_BLOCKS_ADVISED

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this the block may come from the heap shared with small ones; only whole huge pages
// inside the block are advised.
constexpr std::size_t kAdviseFrom = std::size_t(8) << 20;

void *allocate(std::size_t size)
{
    void *p = std::malloc(size ? size : 1);
    if (p && size >= kAdviseFrom) {
        const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kHugePage - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
    }
    return p;
}

void *allocateOrThrow(std::size_t size)
{
    for (;;) {
        if (void *p = allocate(size))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

void *operator new(std::size_t size)
{
    return allocateOrThrow(size);
}

void *operator new[](std::size_t size)
{
    return allocateOrThrow(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return allocateOrThrow(size);
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

#endif
