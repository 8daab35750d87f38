/*
 * Builds byte-level test documents. generatedDocuments returns a fixed list of edge cases followed
 * by six random documents drawn from a seeded generator, so the same seed gives the same list. The
 * 0x1A byte is left out of every document. wellFormedPage wraps a body in a complete HTML5 page.
 */
#include "docgen.h"

#include <QRandomGenerator>

#include <algorithm>

namespace tw::test {

namespace {

// The HTML template puts br between its parts. It holds a comment, and a script with "<" and
// escaped backslashes that looks like markup. {text} stays a literal placeholder in the body.
QByteArray html(const QByteArray &br)
{
    return "<HTML>" + br + "<HEAD><TITLE>T\xc3\xa9st</TITLE></HEAD>" + br + "<!-- note -->" + br
        + "<SCRIPT>if (a < b) { x = \"\\\\\"; }</SCRIPT>" + br + "<BODY BGCOLOR=\"#FFFFFF\">{text}</BODY>" + br
        + "</HTML>";
}

// Draws bytes from 0 to 255, or from 0 to 127 without allowHigh. Any 0x1A is thrown away and drawn
// again, so the result always has exactly size bytes.
QByteArray randomBytes(QRandomGenerator &rng, int size, bool allowHigh)
{
    QByteArray out;
    out.reserve(size);
    while (out.size() < size) {
        char c = char(rng.bounded(allowHigh ? 256 : 128));
        if (c == '\x1a')
            continue;
        out.append(c);
    }
    return out;
}

} // namespace

QList<GeneratedDoc> generatedDocuments(int seed)
{
    QRandomGenerator rng{quint32(seed)};
    QList<GeneratedDoc> docs;
    QByteArray all;
    // 255 bytes: every value except 0x1A, in ascending order.
    for (int b = 0; b < 256; ++b)
        if (b != 0x1a)
            all.append(char(b));
    docs.append({QStringLiteral("every byte value"), all});
    QByteArray reversed(all);
    std::reverse(reversed.begin(), reversed.end());
    docs.append({QStringLiteral("every byte value, reversed"), reversed});
    docs.append({QStringLiteral("empty"), QByteArray()});
    docs.append({QStringLiteral("CR LF html"), html("\r\n")});
    docs.append({QStringLiteral("LF html"), html("\n")});
    docs.append({QStringLiteral("lone CR html"), html("\r")});
    docs.append({QStringLiteral("mixed breaks"), "a\r\nb\nc\rd\n\re\r\r\nf\n\n"});
    docs.append({QStringLiteral("breaks only"), "\r\r\n\n\r\n\r"});
    docs.append({QStringLiteral("UTF-8 with BOM"), "\xEF\xBB\xBF<P>\xe2\x82\xac \xf0\x9f\x98\x80 caf\xc3\xa9</P>\r\n"});
    docs.append({QStringLiteral("UTF-8 without BOM"), "<P>\xe2\x80\x9cquoted\xe2\x80\x9d \xe4\xb8\xad</P>\n"});
    docs.append({QStringLiteral("BOM only"), "\xEF\xBB\xBF"});
    docs.append({QStringLiteral("8-bit text"), "<P>caf\xe9 \x80 \x93quoted\x94 \x81\x8d\x8f\x90\x9d</P>\r\n"});
    docs.append({QStringLiteral("invalid UTF-8 after valid"), "\xc3\xa9 then \xc3 cut\n"});
    // The length is given explicitly because the literal contains NULs. Built from the pointer
    // alone, the array would end at the first one.
    docs.append({QStringLiteral("NUL bytes"), QByteArray("a\0b\0\0c\r\n", 9)});
    docs.append({QStringLiteral("no final break"), "<B>last line</B>"});
    // Even rounds draw full 8-bit bytes and odd rounds draw ASCII only. Each document is 2000 to
    // 4999 bytes long.
    for (int i = 0; i < 6; ++i) {
        const bool high = i % 2 == 0;
        docs.append({QStringLiteral("random %1 %2").arg(high ? QStringLiteral("8-bit") : QStringLiteral("ASCII")).arg(i),
                     randomBytes(rng, 2000 + int(rng.bounded(3000)), high)});
    }
    return docs;
}

QByteArray wellFormedPage(const QByteArray &body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Page</title>\n</head>\n"
           "<body>\n"
           + body + "\n</body>\n</html>\n";
}

} // namespace tw::test
