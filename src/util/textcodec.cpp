/*
 * Converts between bytes and text with one fixed 8-bit table: bytes 0x80 to 0x9F go through kHigh,
 * and every other byte stands for the code point of the same value. unicodeOf applies the table,
 * byteFor8BitChar inverts it, and an EncodeTable built on first use caches each byte's UTF-8 form
 * for toEditor8Bit. In decodeDataFile, isValidUtf8 decides whether bytes are read as UTF-8 or
 * through the table.
 */
#include "textcodec.h"

#include <array>

namespace tw::TextCodec {

namespace {

// Windows-1252 0x80..0x9F; the unassigned 0x81, 0x8D, 0x8F, 0x90, 0x9D stay as C1 controls.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t unicodeOf(uchar b)
{
    // Example: byte 0xE9 lies outside 0x80..0x9F, so it gives U+00E9.
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

// UTF-8 encodings of the 256 bytes, precomputed.
struct EncodeTable {
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<uchar, 256> len{};
    EncodeTable()
    {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = unicodeOf(uchar(b));
            // Every code point here is below 0x10000, so at most three UTF-8 bytes are needed; for
            // example, U+00E9 gives 0xC3 0xA9.
            if (u < 0x80) {
                bytes[b][0] = char(u);
                len[b] = 1;
            } else if (u < 0x800) {
                bytes[b][0] = char(0xC0 | (u >> 6));
                bytes[b][1] = char(0x80 | (u & 0x3F));
                len[b] = 2;
            } else {
                bytes[b][0] = char(0xE0 | (u >> 12));
                bytes[b][1] = char(0x80 | ((u >> 6) & 0x3F));
                bytes[b][2] = char(0x80 | (u & 0x3F));
                len[b] = 3;
            }
        }
    }
};

const EncodeTable &encodeTable()
{
    // Built once, on first use; C++ makes the initialisation of a function-local static
    // thread-safe.
    static const EncodeTable table;
    return table;
}

} // namespace

bool isValidUtf8(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const auto *end = p + bytes.size();
    while (p < end) {
        // Fast path over ASCII, eight bytes at a time.
        while (end - p >= 8) {
            quint64 w;
            memcpy(&w, p, 8);
            // A byte with its top bit set anywhere in the word stops the fast path, and the
            // byte-by-byte checks below take over.
            if (w & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        if (p >= end)
            break;
        const uchar c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int n;
        char32_t cp;
        // Lead bytes 0xC0, 0xC1 and 0xF5 and above are refused outright; together with the range
        // checks below, this refuses overlong forms, surrogates and code points above 0x10FFFF.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A lead byte needs n more bytes; fewer left before the end means a cut-off sequence.
        if (end - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Example: 0xE0 0x80 0x80 decodes to 0, which is below 0x800, so the three-byte form is
        // overlong and refused.
        if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += n + 1;
    }
    return true;
}

bool hasUtf8Bom(const QByteArray &bytes)
{
    return bytes.startsWith(kUtf8Bom);
}

QChar charFor8BitByte(uchar byte)
{
    return QChar(unicodeOf(byte));
}

int byteFor8BitChar(char32_t ch)
{
    // Code points below 0x80 and from 0xA0 to 0xFF map to the same byte; one from 0x80 to 0x9F
    // gets a byte only where kHigh lists it.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return int(ch);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == ch)
            return 0x80 + i;
    return -1;
}

QByteArray toEditor8Bit(const QByteArray &bytes)
{
    const EncodeTable &t = encodeTable();
    QByteArray out;
    qsizetype extra = 0;
    // A first pass sizes the output exactly, so the second pass writes without reallocating.
    for (char c : bytes)
        extra += t.len[uchar(c)] - 1;
    out.resize(bytes.size() + extra);
    char *o = out.data();
    for (char c : bytes) {
        const uchar b = uchar(c);
        if (b < 0x80) {
            *o++ = c;
        } else {
            for (int i = 0; i < t.len[b]; ++i)
                *o++ = t.bytes[b][i];
        }
    }
    return out;
}

bool fromEditor8Bit(const QByteArray &utf8, QByteArray *bytes, qsizetype *firstBad)
{
    QByteArray out;
    // Each character becomes one byte and takes at least one UTF-8 byte, so the input size bounds
    // the output, which is trimmed at the end.
    out.resize(utf8.size());
    char *o = out.data();
    const auto *p = reinterpret_cast<const uchar *>(utf8.constData());
    const auto *begin = p;
    const auto *end = p + utf8.size();
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            *o++ = char(c);
            ++p;
            continue;
        }
        int n = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t cp = n == 3 ? (c & 0x07) : n == 2 ? (c & 0x0F) : (c & 0x1F);
        // A stray continuation byte, or a sequence cut off by the end, is reported at its offset,
        // as is a character the table has no byte for.
        if (n == 0 || end - p <= n) {
            if (firstBad)
                *firstBad = p - begin;
            return false;
        }
        for (int i = 1; i <= n; ++i)
            cp = (cp << 6) | (p[i] & 0x3F);
        const int b = byteFor8BitChar(cp);
        if (b < 0) {
            if (firstBad)
                *firstBad = p - begin;
            return false;
        }
        *o++ = char(b);
        p += n + 1;
    }
    out.truncate(o - out.data());
    *bytes = std::move(out);
    return true;
}

QString decode8Bit(const QByteArray &bytes)
{
    QString s(bytes.size(), Qt::Uninitialized);
    QChar *d = s.data();
    for (char c : bytes)
        *d++ = QChar(unicodeOf(uchar(c)));
    return s;
}

QByteArray encode8Bit(const QString &text, bool *ok)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    if (ok)
        *ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Works on UTF-16 units, so a character outside the BMP is two units with no byte each and
        // gives two '?'.
        const int b = byteFor8BitChar(text.at(i).unicode());
        if (b < 0 && ok)
            *ok = false;
        // Each unit with no byte is written as '?', whether or not ok is given.
        out[i] = b < 0 ? '?' : char(b);
    }
    return out;
}

QString decodeDataFile(const QByteArray &bytes)
{
    if (isValidUtf8(bytes))
        return QString::fromUtf8(hasUtf8Bom(bytes) ? bytes.mid(3) : bytes);
    return decode8Bit(bytes);
}

} // namespace tw::TextCodec
