// Colour coding: one colour per byte, the RTF's groups balanced, and the streamed RTF equal to the
// one made in memory.
#include "authoring/colourcoding.h"
#include "fuzzsupport.h"

using namespace tw;

namespace {
// Braces outside control words and escapes ("\{", "\}", "\\") must balance, never going below zero.
bool balanced(const QByteArray &rtf)
{
    qsizetype depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf.at(i);
        if (c == '\\') {
            ++i; // the escaped character, or the first letter of a control word
            continue;
        }
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray rtf, colours;
    ColourCoding::convert(text, &rtf, &colours);
    TW_FUZZ_CHECK(colours.size() == text.size());
    TW_FUZZ_CHECK(rtf.startsWith(ColourCoding::rtfPrologue()));
    TW_FUZZ_CHECK(balanced(rtf));
    QByteArray streamed;
    TW_FUZZ_CHECK(ColourCoding::writeRtf(text, [&](const char *d, qsizetype n) {
        streamed.append(d, n);
        return true;
    }));
    TW_FUZZ_CHECK(streamed == rtf);
    return 0;
}
