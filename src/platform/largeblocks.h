#pragma once

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Whether this program's operator new asks for huge pages for large blocks: on Linux, and not
// under AddressSanitizer, whose own operator new is kept.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TW_SANITIZER_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TW_SANITIZER_NEW 1
#endif

#if defined(__linux__) && defined(MADV_HUGEPAGE) && !defined(TW_SANITIZER_NEW)
#define TW_LARGE_BLOCKS_ADVISED 1
#else
#define TW_LARGE_BLOCKS_ADVISED 0
#endif
