// Any page text: the reference scan ends, every reference is a piece of the text at a place inside
// it, and scanning with anchors finds the same references.
#include "fuzzsupport.h"
#include "sitetools/references.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<References::Reference> refs = References::Extract(page);
    const References::PageScan scan = References::Scan(page);
    TW_FUZZ_CHECK(scan.references.size() == refs.size());
    const qsizetype lines = page.count(QLatin1Char('\n')) + page.count(QLatin1Char('\r')) + 1;
    int lastLine = 1;
    for (qsizetype i = 0; i < refs.size(); ++i) {
        const References::Reference &r = refs[i];
        TW_FUZZ_CHECK(r.text == scan.references[i].text);
        TW_FUZZ_CHECK(r.line >= lastLine && r.line <= lines);
        TW_FUZZ_CHECK(r.column >= 1 && r.column <= page.size() + 1);
        TW_FUZZ_CHECK(page.contains(r.text));
        lastLine = r.line;
    }
    for (const QString &anchor : scan.anchors)
        (void)References::DecodeEntities(anchor);
    return 0;
}
