#include "colourcoding.h"

#include "util/textcodec.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tw::ColourCoding {

namespace {

constexpr char kHeader[] = "{\\rtf1\\ansi ";
constexpr char kColourTable[] =
    "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
    "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;\\red255\\green255\\blue0;"
    "\\red255\\green255\\blue255;\\red0\\green0\\blue127;\\red0\\green127\\blue127;\\red0\\green127\\blue0;"
    "\\red127\\green0\\blue127;\\red127\\green0\\blue0;\\red127\\green127\\blue0;\\red127\\green127\\blue127;"
    "\\red192\\green192\\blue192;}\\fs18 ";

constexpr char kTagSwitch[] = "\\cf9 ";
constexpr char kCommentSwitch[] = "\\cf15 ";
constexpr char kPlainSwitch[] = "\\cf1 ";
constexpr char kScriptSwitch[] = "\\cf11 ";
constexpr char kScriptBegin[] = "<SCRIPT";
constexpr char kScriptEnd[] = "</SCRIPT>";
constexpr qsizetype kScriptEndLength = 9;
// The most one byte can grow to: "<" becomes "\cf9 \cf15 <" (12 bytes); a UTF-8 character
// takes at most 9 bytes for each of its bytes.
constexpr qsizetype kMaxGrowth = 12;

// Bytes the RTF does not take as they are. Line feeds count because one without a carriage return
// before it needs a paragraph mark; in UTF-8 every byte outside ASCII does.
constexpr std::array<bool, 256> specialBytes(bool utf8)
{
    std::array<bool, 256> t{};
    for (unsigned char c : {'\\', '{', '}', '<', '>', '\r', '\n'})
        t[c] = true;
    if (utf8)
        for (int c = 0x80; c < 0x100; ++c)
            t[c] = true;
    return t;
}
constexpr std::array<bool, 256> kSpecial = specialBytes(false);
constexpr std::array<bool, 256> kSpecialUtf8 = specialBytes(true);

// First occurrence of `pattern` (upper case, starting with "<") at or after `from`, ignoring the
// case of ASCII letters; -1 if none.
qsizetype findNoCase(const char *d, qsizetype n, qsizetype from, const char *pattern)
{
    const qsizetype m = qsizetype(std::strlen(pattern));
    qsizetype i = from;
    while (i + m <= n) {
        const void *hit = std::memchr(d + i, pattern[0], size_t(n - m + 1 - i));
        if (!hit)
            return -1;
        i = static_cast<const char *>(hit) - d;
        qsizetype j = 1;
        for (; j < m; ++j) {
            char c = d[i + j];
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
            if (c != pattern[j])
                break;
        }
        if (j == m)
            return i;
        ++i;
    }
    return -1;
}

inline bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How many bytes of the word have their top bit set (and no other bit), without a population
// count instruction, which not every target has.
inline int bytesSet(quint64 topBits)
{
    return int(((topBits >> 7) * 0x0101010101010101ULL) >> 56);
}

// End of the piece that starts at `from`: after kChunkSize characters, or at the end.
qsizetype chunkEnd(const char *d, qsizetype n, qsizetype from, bool utf8)
{
    if (!utf8)
        return std::min(n, from + kChunkSize);
    qsizetype count = 0;
    qsizetype i = from;
    // Eight bytes at a time while a whole word's characters still fit into the piece: a
    // continuation byte has its top bit set and the next one clear.
    while (n - i >= 8 && kChunkSize - count >= 8) {
        quint64 word;
        std::memcpy(&word, d + i, 8);
        const quint64 continuation = word & ~(word << 1) & 0x8080808080808080ULL;
        count += 8 - bytesSet(continuation);
        i += 8;
    }
    for (; i < n; ++i) {
        if (isContinuation(d[i]))
            continue;
        if (count == kChunkSize)
            return i;
        ++count;
    }
    return n;
}

inline bool commentOpenerAt(const char *d, qsizetype i, qsizetype chunkEnd)
{
    return i + 3 < chunkEnd && d[i + 1] == '!' && d[i + 2] == '-' && d[i + 3] == '-';
}

template <qsizetype N>
inline char *put(char *w, const char (&s)[N])
{
    std::memcpy(w, s, N - 1);
    return w + (N - 1);
}

// Whether the RTF of the byte begins with a character that would continue a control word written
// just before it (a letter, a digit, a hyphen) or be taken as its delimiter (a blank).
inline bool continuesControlWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ' ';
}

char *putNumber(char *w, int value)
{
    char digits[12];
    int k = 0;
    const bool negative = value < 0;
    unsigned v = negative ? 0U - unsigned(value) : unsigned(value);
    do {
        digits[k++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    if (negative)
        *w++ = '-';
    while (k)
        *w++ = digits[--k];
    return w;
}

// "\uN?": the character as a signed 16-bit number, with "?" for readers that do not know it.
char *putUnicode(char *w, unsigned unit)
{
    w = put(w, "\\u");
    w = putNumber(w, int(int16_t(uint16_t(unit))));
    *w++ = '?';
    return w;
}

// The UTF-8 character at d[i] (a byte outside ASCII) in RTF; `length` receives the bytes it took.
// A byte that begins no valid sequence is written as the 8-bit character it stands for.
char *convertUtf8(char *w, const char *d, qsizetype i, qsizetype n, qsizetype *length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(d + i);
    const qsizetype left = n - i;
    unsigned cp = 0;
    qsizetype len = 0;
    unsigned min = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        len = 2; cp = p[0] & 0x1F; min = 0x80;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        len = 3; cp = p[0] & 0x0F; min = 0x800;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        len = 4; cp = p[0] & 0x07; min = 0x10000;
    }
    bool valid = len > 0 && len <= left;
    for (qsizetype k = 1; valid && k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            valid = false;
        else
            cp = (cp << 6) | (p[k] & 0x3F);
    }
    if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
        valid = false;
    if (!valid) {
        static constexpr char hex[] = "0123456789abcdef";
        w = put(w, "\\'");
        *w++ = hex[p[0] >> 4];
        *w++ = hex[p[0] & 15];
        *length = 1;
        return w;
    }
    *length = len;
    if (cp < 0x10000)
        return putUnicode(w, cp);
    cp -= 0x10000;
    w = putUnicode(w, 0xD800 + (cp >> 10));
    return putUnicode(w, 0xDC00 + (cp & 0x3FF));
}

// Writes the RTF of the byte at d[i] (the character starting there, in UTF-8) and moves i past
// it. Outside a script block "<" and ">" carry their colour switches; inside one they are text.
// Escaping and switching a piece with the chain of replacements "\" "{" "}" "<" ">" "<!--" CR, in
// that order, comes down to this per-byte mapping: no replacement adds a character that a
// later replacement looks for, and "<!--" can only be the document's own, inside the piece.
inline char *convertAt(char *w, const char *d, qsizetype &i, qsizetype chunkEnd, qsizetype n, qsizetype textStart,
                       bool utf8, bool inScript)
{
    const char c = d[i];
    switch (c) {
    case '\\': ++i; return put(w, "\\\\");
    case '{': ++i; return put(w, "\\{");
    case '}': ++i; return put(w, "\\}");
    case '<':
        ++i;
        if (inScript)
            break;
        return commentOpenerAt(d, i - 1, chunkEnd) ? put(w, "\\cf9 \\cf15 <") : put(w, "\\cf9 <");
    case '>':
        ++i;
        if (inScript)
            break;
        return put(w, ">\\cf1 ");
    case '\r':
        ++i;
        w = put(w, "\\par");
        if (i < n && continuesControlWord(d[i]))
            *w++ = ' ';
        return w;
    case '\n':
        // The line feed of a CR LF follows its "\par"; readers skip a lone one without a mark.
        if (i == textStart || d[i - 1] != '\r')
            w = put(w, "\\par");
        ++i;
        break;
    default:
        if (utf8 && static_cast<unsigned char>(c) >= 0x80) {
            qsizetype length = 1;
            w = convertUtf8(w, d, i, n, &length);
            i += length;
            return w;
        }
        ++i;
        break;
    }
    *w++ = c;
    return w;
}

// An output buffer written through a raw pointer, grown ahead of each piece. With a sink, what
// has been written is handed on whenever room is asked for and the buffer is large.
class Writer
{
public:
    static constexpr qsizetype kFlushSize = qsizetype(1) << 20;

    Writer(QByteArray *out, const Sink *sink) : m_out(out), m_sink(sink), m_data(out->data()) {}
    void ensure(qsizetype extra)
    {
        if (m_sink && m_len >= kFlushSize)
            flush();
        if (m_len + extra > m_out->size()) {
            m_out->resize(std::max(m_out->size() + m_out->size() / 2, m_len + extra));
            m_data = m_out->data();
        }
    }
    char *pos() { return m_data + m_len; }
    void setPos(char *p) { m_len = p - m_data; }
    void append(const char *s, qsizetype len)
    {
        ensure(len);
        std::memcpy(m_data + m_len, s, size_t(len));
        m_len += len;
    }
    void flush()
    {
        if (m_len > 0 && m_ok)
            m_ok = (*m_sink)(m_data, m_len);
        m_len = 0;
    }
    bool finish()
    {
        if (m_sink)
            flush();
        else
            m_out->truncate(m_len);
        return m_ok;
    }

private:
    QByteArray *m_out;
    const Sink *m_sink;
    char *m_data = nullptr;
    qsizetype m_len = 0;
    bool m_ok = true;
};

bool run(const QByteArray &text, Encoding encoding, Writer *w, unsigned char *col, const ChunkCallback &beforeChunk)
{
    const char *d = text.constData();
    const qsizetype n = text.size();
    const bool utf8 = encoding == Encoding::Utf8;
    // UTF-8 bytes outside ASCII need a form of their own only in the RTF; colours go by byte.
    const std::array<bool, 256> &special = utf8 && w ? kSpecialUtf8 : kSpecial;
    if (w) {
        w->ensure(qsizetype(sizeof kHeader) + qsizetype(sizeof kColourTable));
        w->append(kHeader, qsizetype(sizeof kHeader) - 1);
        w->append(kColourTable, qsizetype(sizeof kColourTable) - 1);
    }

    qsizetype textStart = 0;
    if (utf8 && n >= 3 && QByteArrayView(d, 3) == TextCodec::kUtf8Bom) {
        textStart = 3;
        if (col)
            std::memset(col, Automatic, 3);
    }

    // Script blocks: from a "<SCRIPT" to the end of the first "</SCRIPT>" after it. A "<SCRIPT"
    // without a "</SCRIPT>" after it ends the search for good. Both strings are left intact by the
    // escapes, so finding them in the plain text finds them in the converted text.
    qsizetype scriptStart = -1;
    qsizetype scriptEnd = -1; // one past the block
    auto findScript = [&](qsizetype from) {
        scriptStart = findNoCase(d, n, from, kScriptBegin);
        if (scriptStart < 0)
            return;
        const qsizetype e = findNoCase(d, n, scriptStart, kScriptEnd);
        if (e < 0)
            scriptStart = -1;
        else
            scriptEnd = e + kScriptEndLength;
    };
    findScript(textStart);

    unsigned char current = Automatic;
    bool inBlock = false;

    for (qsizetype chunk = 0, c0 = textStart;; ++chunk) {
        if (beforeChunk)
            beforeChunk(chunk);
        const qsizetype ce = chunkEnd(d, n, c0, utf8);
        if (w)
            w->ensure((ce - c0) * kMaxGrowth + 64);
        char *out = w ? w->pos() : nullptr;
        qsizetype i = c0;
        while (i < ce) {
            if (!inBlock && i != scriptStart) {
                // Ordinary bytes in one go.
                qsizetype j = i;
                while (j < ce && !special[static_cast<unsigned char>(d[j])])
                    ++j;
                if (j > i) {
                    if (out) {
                        std::memcpy(out, d + i, size_t(j - i));
                        out += j - i;
                    }
                    if (col)
                        std::memset(col + i, current, size_t(j - i));
                    i = j;
                    continue;
                }
                const char c = d[i];
                if (c == '<')
                    current = commentOpenerAt(d, i, ce) ? Comment : Tag;
                const qsizetype from = i;
                if (out)
                    out = convertAt(out, d, i, ce, n, textStart, utf8, false);
                else
                    ++i;
                if (col)
                    std::memset(col + from, current, size_t(i - from));
                if (c == '>')
                    current = Plain;
                continue;
            }
            if (!inBlock) {
                // The tag switch in front of "<SCRIPT" stays outside the block. Inside the block
                // "<" and ">" get no switches, so there is none to take out again.
                inBlock = true;
                if (col)
                    col[i] = Script;
                if (out) {
                    out = put(out, kTagSwitch);
                    out = put(out, kScriptSwitch);
                    *out++ = '<';
                }
                ++i;
                continue;
            }
            if (i == scriptEnd - 1) {
                // The ">" of "</SCRIPT>": the block ends; its own text switch follows the block.
                inBlock = false;
                current = Plain;
                if (col)
                    col[i] = Script;
                if (out) {
                    *out++ = '>';
                    out = put(out, kPlainSwitch);
                    out = put(out, kPlainSwitch);
                }
                ++i;
                findScript(scriptEnd);
                continue;
            }
            // Inside a block: ordinary bytes in one go, then one character of the others.
            const qsizetype stop = std::min(ce, scriptEnd - 1);
            qsizetype j = i;
            while (j < stop && !special[static_cast<unsigned char>(d[j])])
                ++j;
            if (j > i) {
                if (out) {
                    std::memcpy(out, d + i, size_t(j - i));
                    out += j - i;
                }
            } else if (out) {
                out = convertAt(out, d, j, ce, n, textStart, utf8, true);
            } else {
                ++j;
            }
            if (col)
                std::memset(col + i, Script, size_t(j - i));
            i = j;
        }
        if (w)
            w->setPos(out);
        if (ce >= n)
            break;
        c0 = ce;
    }
    if (!w)
        return true;
    w->append("}", 1);
    return w->finish();
}

} // namespace

Encoding encodingOf(const QByteArray &text)
{
    return TextCodec::isValidUtf8(text) ? Encoding::Utf8 : Encoding::EightBit;
}

QByteArray rtfPrologue()
{
    return QByteArray(kHeader) + QByteArray(kColourTable);
}

void convert(const QByteArray &text, QByteArray *rtf, QByteArray *colours, const ChunkCallback &beforeChunk,
             Encoding encoding)
{
    unsigned char *col = nullptr;
    if (colours) {
        colours->resize(text.size());
        col = reinterpret_cast<unsigned char *>(colours->data());
    }
    if (!rtf) {
        run(text, encoding, nullptr, col, beforeChunk);
        return;
    }
    rtf->clear();
    // Typical HTML grows by about half; a larger reserve avoids a copy while growing.
    rtf->resize(text.size() + text.size() / 2 + text.size() / 8 + 1024);
    Writer w(rtf, nullptr);
    run(text, encoding, &w, col, beforeChunk);
}

bool writeRtf(const QByteArray &text, const Sink &sink, Encoding encoding)
{
    QByteArray buffer;
    buffer.resize(Writer::kFlushSize + kChunkSize * kMaxGrowth * 2);
    Writer w(&buffer, &sink);
    return run(text, encoding, &w, nullptr, ChunkCallback());
}

} // namespace tw::ColourCoding
