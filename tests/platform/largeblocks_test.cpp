// The program's operator new: large blocks get huge pages on request, and sizes that cannot be
// had fail as the standard says.
#include "platform/largeblocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <sstream>
#include <string>

namespace {

std::string hugePageMode()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    const auto open = line.find('['), close = line.find(']');
    return open == std::string::npos || close == std::string::npos ? std::string()
                                                                    : line.substr(open + 1, close - open - 1);
}

// Kilobytes of huge pages in the mapping that holds `p`.
long hugeKbAt(const void *p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
            inside = address >= from && address < to;
            continue;
        }
        if (inside && line.rfind("AnonHugePages:", 0) == 0)
            return std::strtol(line.c_str() + std::strlen("AnonHugePages:"), nullptr, 10);
    }
    return 0;
}

} // namespace

TEST(LargeBlocks, LargeBlocksGetHugePagesWhereTheSystemGivesThemOnRequest)
{
#if !TW_LARGE_BLOCKS_ADVISED
    GTEST_SKIP() << "this build keeps the standard operator new";
#endif
    const std::string mode = hugePageMode();
    if (mode != "madvise" && mode != "always")
        GTEST_SKIP() << "huge pages are off on this system";
    constexpr std::size_t size = std::size_t(64) << 20;

    // What the editor does with its text: a large block from new, filled.
    std::unique_ptr<char[]> fromNew(new char[size]);
    std::memset(fromNew.get(), 'x', size);
    EXPECT_GE(hugeKbAt(fromNew.get() + size / 2), 2048);
    EXPECT_EQ(fromNew[size - 1], 'x');

    if (mode == "madvise") {
        // The same from malloc, not asked for: the request is what made the difference.
        std::unique_ptr<char, decltype(&std::free)> fromMalloc(static_cast<char *>(std::malloc(size)), &std::free);
        ASSERT_TRUE(fromMalloc);
        std::memset(fromMalloc.get(), 'y', size);
        EXPECT_EQ(hugeKbAt(fromMalloc.get() + size / 2), 0);
    }
}

TEST(LargeBlocks, SizesThatCannotBeHadFailAsTheStandardSays)
{
#if !TW_LARGE_BLOCKS_ADVISED
    GTEST_SKIP() << "this build keeps the standard operator new (a sanitizer stops the program on such a size)";
#endif
    volatile std::size_t impossible = SIZE_MAX / 2;

    EXPECT_THROW(delete[] new char[impossible], std::bad_alloc);
    EXPECT_EQ(new (std::nothrow) char[impossible], nullptr);

    // The new-handler is called on each failure until it gives up by removing itself.
    static int calls = 0;
    calls = 0;
    std::set_new_handler([] {
        if (++calls == 3)
            std::set_new_handler(nullptr);
    });
    EXPECT_THROW(::operator delete(::operator new(impossible)), std::bad_alloc);
    EXPECT_EQ(calls, 3);
    std::set_new_handler(nullptr);

    // Sizes either side of where blocks start to be advised come back whole and usable.
    for (std::size_t n : {std::size_t(0), std::size_t(1), (std::size_t(8) << 20) - 1, std::size_t(8) << 20,
                          (std::size_t(8) << 20) + 4097}) {
        std::unique_ptr<char[]> block(new char[n]);
        std::memset(block.get(), 'a', n);
        if (n > 0) {
            EXPECT_EQ(block[0], 'a');
            EXPECT_EQ(block[n - 1], 'a');
        }
    }
}
