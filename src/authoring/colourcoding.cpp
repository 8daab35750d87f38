#include "colourcoding.h"

#include "util/utility.h"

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
// The most one byte can grow to: "<" becomes "\cf9 \cf15 <" (12 bytes).
constexpr qsizetype kMaxGrowth = 12;

constexpr std::array<bool, 256> specialBytes()
{
    std::array<bool, 256> t{};
    for (unsigned char c : {'\\', '{', '}', '<', '>', '\r'})
        t[c] = true;
    return t;
}
constexpr std::array<bool, 256> kSpecial = specialBytes();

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

// Writes the converted form of byte i (escapes and switches); the caller guarantees room.
// Escaping and switching a piece with the chain of replacements "\" "{" "}" "<" ">" "<!--" CR, in
// that order, comes down to this per-byte mapping: no replacement adds a character that a
// later replacement looks for, and "<!--" can only be the document's own, inside the piece.
inline char *convertByte(char *w, const char *d, qsizetype i, qsizetype chunkEnd)
{
    switch (d[i]) {
    case '\\': return put(w, "\\\\");
    case '{': return put(w, "\\{");
    case '}': return put(w, "\\}");
    case '<':
        return commentOpenerAt(d, i, chunkEnd) ? put(w, "\\cf9 \\cf15 <") : put(w, "\\cf9 <");
    case '>': return put(w, ">\\cf1 ");
    case '\r': return put(w, "\\par");
    default: *w++ = d[i]; return w;
    }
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

// Writes the byte without the switches a script block loses: escapes and paragraph marks only.
inline char *convertPlainByte(char *w, char c)
{
    switch (c) {
    case '\\': return put(w, "\\\\");
    case '{': return put(w, "\\{");
    case '}': return put(w, "\\}");
    case '\r': return put(w, "\\par");
    default: *w++ = c; return w;
    }
}

// Whether removing the switches from the block's converted text could touch the document's own
// text: only where the document has a backslash before a "c".
bool blockNeedsLiteralRemoval(const char *d, qsizetype from, qsizetype to)
{
    for (const char *p = d + from, *end = d + to - 1; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, '\\', size_t(end - p)));
        if (!p)
            return false;
        if (p[1] == 'c')
            return true;
    }
    return false;
}

bool run(const QByteArray &text, Writer *w, unsigned char *col, const ChunkCallback &beforeChunk)
{
    const char *d = text.constData();
    const qsizetype n = text.size();
    if (w) {
        w->ensure(qsizetype(sizeof kHeader) + qsizetype(sizeof kColourTable));
        w->append(kHeader, qsizetype(sizeof kHeader) - 1);
        w->append(kColourTable, qsizetype(sizeof kColourTable) - 1);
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
    findScript(0);

    unsigned char current = Automatic;
    bool inBlock = false;
    bool literal = false; // the block's switches are removed from its text as a whole
    QByteArray block;     // the converted text of such a block, switches included
    char blockBytes[kMaxGrowth];

    for (qsizetype chunk = 0, c0 = 0;; ++chunk, c0 += kChunkSize) {
        if (beforeChunk)
            beforeChunk(chunk);
        const qsizetype ce = std::min(n, c0 + kChunkSize);
        if (w)
            w->ensure((ce - c0) * kMaxGrowth + 64);
        char *out = w ? w->pos() : nullptr;
        qsizetype i = c0;
        while (i < ce) {
            if (!inBlock && i != scriptStart) {
                // Ordinary bytes in one go.
                qsizetype j = i;
                while (j < ce && !kSpecial[static_cast<unsigned char>(d[j])])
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
                if (col)
                    col[i] = current;
                if (c == '>')
                    current = Plain;
                if (out)
                    out = convertByte(out, d, i, ce);
                ++i;
                continue;
            }
            if (!inBlock) {
                // The tag switch in front of "<SCRIPT" stays outside the block.
                inBlock = true;
                if (col)
                    col[i] = Script;
                if (out) {
                    out = put(out, kTagSwitch);
                    literal = blockNeedsLiteralRemoval(d, scriptStart, scriptEnd);
                    if (literal) {
                        block.clear();
                        block.append('<');
                    } else {
                        out = put(out, kScriptSwitch);
                        *out++ = '<';
                    }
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
                if (out && literal) {
                    block.append('>');
                    block = ReplaceAll(block, QByteArray(kTagSwitch), QByteArray());
                    block = ReplaceAll(block, QByteArray(kCommentSwitch), QByteArray());
                    block = ReplaceAll(block, QByteArray(kPlainSwitch), QByteArray());
                    w->setPos(out);
                    w->ensure(block.size() + (ce - i) * kMaxGrowth + 64);
                    w->append(kScriptSwitch, qsizetype(sizeof kScriptSwitch) - 1);
                    w->append(block.constData(), block.size());
                    w->append(kPlainSwitch, qsizetype(sizeof kPlainSwitch) - 1);
                    w->append(kPlainSwitch, qsizetype(sizeof kPlainSwitch) - 1);
                    out = w->pos();
                    block.clear();
                } else if (out) {
                    *out++ = '>';
                    out = put(out, kPlainSwitch);
                    out = put(out, kPlainSwitch);
                }
                ++i;
                findScript(scriptEnd);
                continue;
            }
            // Inside a block: ordinary bytes in one go, then one byte of the others.
            const qsizetype stop = std::min(ce, scriptEnd - 1);
            qsizetype j = i;
            while (j < stop && !kSpecial[static_cast<unsigned char>(d[j])])
                ++j;
            if (j == i)
                ++j;
            if (col)
                std::memset(col + i, Script, size_t(j - i));
            if (out && literal) {
                if (j - i > 1 || !kSpecial[static_cast<unsigned char>(d[i])]) {
                    block.append(d + i, j - i);
                } else {
                    char *e = convertByte(blockBytes, d, i, ce);
                    block.append(blockBytes, e - blockBytes);
                }
            } else if (out) {
                if (j - i > 1 || !kSpecial[static_cast<unsigned char>(d[i])]) {
                    std::memcpy(out, d + i, size_t(j - i));
                    out += j - i;
                } else {
                    out = convertPlainByte(out, d[i]);
                }
            }
            i = j;
        }
        if (w)
            w->setPos(out);
        if (ce >= n)
            break;
    }
    if (!w)
        return true;
    w->append("}", 1);
    return w->finish();
}

} // namespace

QByteArray rtfPrologue()
{
    return QByteArray(kHeader) + QByteArray(kColourTable);
}

void convert(const QByteArray &text, QByteArray *rtf, QByteArray *colours, const ChunkCallback &beforeChunk)
{
    unsigned char *col = nullptr;
    if (colours) {
        colours->resize(text.size());
        col = reinterpret_cast<unsigned char *>(colours->data());
    }
    if (!rtf) {
        run(text, nullptr, col, beforeChunk);
        return;
    }
    rtf->clear();
    // Typical HTML grows by about half; a larger reserve avoids a copy while growing.
    rtf->resize(text.size() + text.size() / 2 + text.size() / 8 + 1024);
    Writer w(rtf, nullptr);
    run(text, &w, col, beforeChunk);
}

bool writeRtf(const QByteArray &text, const Sink &sink)
{
    QByteArray buffer;
    buffer.resize(Writer::kFlushSize + kChunkSize * kMaxGrowth * 2);
    Writer w(&buffer, &sink);
    return run(text, &w, nullptr, ChunkCallback());
}

} // namespace tw::ColourCoding
