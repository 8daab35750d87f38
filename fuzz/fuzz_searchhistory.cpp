// Search histories: any file reads without harm, and what was read is saved and read back unchanged.
#include "fuzzsupport.h"
#include "search/searchhistory.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeScratch("twfnd.mru", data, size);
    const QStringList entries = SearchHistory::load(path);
    TW_FUZZ_CHECK(SearchHistory::save(path, entries));
    TW_FUZZ_CHECK(SearchHistory::load(path) == entries);
    return 0;
}
