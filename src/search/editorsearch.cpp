#include "editorsearch.h"

#include "platform/editorcontrol.h"

#include <bitset>
#include <cstring>
#include <new>

namespace tw::EditorSearch {

namespace {

Qt::CaseSensitivity caseOf(bool matchCase)
{
    return matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Exact matches: an exact match of the text is an exact match of its UTF-8 bytes (the buffer is
// valid UTF-8 and the needle starts with a lead byte, so a byte match always starts on a
// character). Searching the buffer's bytes spares converting the whole text twice.
QByteArray replaceExactly(QByteArrayView doc, const QString &find, const QString &replacement, qsizetype from,
                          qsizetype *count)
{
    const QByteArray needle = find.toUtf8();
    const QByteArray with = replacement.toUtf8();
    QByteArray out;
    out.reserve(doc.size());
    qsizetype copied = 0;
    for (qsizetype at = doc.indexOf(needle, from); at >= 0; at = doc.indexOf(needle, from)) {
        out.append(doc.data() + copied, at - copied);
        out.append(with);
        // Go on after the matched text of the original, which is just after the inserted
        // replacement in the working text: what a replacement produced is never matched.
        copied = from = at + needle.size();
        ++*count;
    }
    out.append(doc.data() + copied, doc.size() - copied);
    return out;
}

// Matches ignoring letter case, per character by Unicode's case folding (as find() does).
QString replaceIgnoringCase(const QString &text, const QString &find, const QString &replacement, qsizetype from,
                            qsizetype *count)
{
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (qsizetype at = text.indexOf(find, from, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(find, from, Qt::CaseInsensitive)) {
        out.append(QStringView(text).mid(copied, at - copied));
        out.append(replacement);
        copied = from = at + find.size();
        ++*count;
    }
    out.append(QStringView(text).mid(copied));
    return out;
}

constexpr qsizetype kFirstPiece = 64 * 1024;

// The UTF-8 character at p (`avail` bytes readable): its length, or 0 when it runs past them and
// more bytes would decide it. A byte that starts no valid sequence reads as U+FFFD, as
// QString::fromUtf8 reads it.
int decodeAt(const unsigned char *p, qsizetype avail, char32_t *cp)
{
    if (avail <= 0)
        return 0;
    const unsigned char b = p[0];
    if (b < 0x80) {
        *cp = b;
        return 1;
    }
    int len = 0;
    char32_t value = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2; value = b & 0x1F; min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3; value = b & 0x0F; min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4; value = b & 0x07; min = 0x10000;
    } else {
        *cp = 0xFFFD;
        return 1;
    }
    for (int k = 1; k < len; ++k) {
        if (k >= avail)
            return 0;
        if ((p[k] & 0xC0) != 0x80) {
            *cp = 0xFFFD;
            return 1;
        }
        value = (value << 6) | (p[k] & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        *cp = 0xFFFD;
        return 1;
    }
    *cp = value;
    return len;
}

// The ASCII characters that a character outside ASCII folds to (the Kelvin sign to "k").
const std::bitset<128> &foldedFromOutsideAscii()
{
    static const std::bitset<128> set = [] {
        std::bitset<128> s;
        for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
            const char32_t f = QChar::toCaseFolded(c);
            if (f < 0x80)
                s.set(f);
        }
        return s;
    }();
    return set;
}

// The find text, ready to be matched against the buffer's UTF-8 bytes: exactly, or character by
// character by Unicode's simple case folding, as QString compares ignoring case.
class Needle
{
public:
    struct Result
    {
        qsizetype start = -1; // a match [start, end) wholly inside the piece
        qsizetype end = 0;
        qsizetype resume = 0; // no match: the first offset where one could still start
        bool found() const { return start >= 0; }
    };

    Needle(const QString &text, bool matchCase) : m_exact(matchCase)
    {
        if (m_exact) {
            m_bytes = text.toUtf8();
            return;
        }
        for (char32_t c : text.toUcs4())
            m_folded.append(QChar::toCaseFolded(c));
        const char32_t first = m_folded.first();
        if (first < 0x80 && !foldedFromOutsideAscii().test(first)) {
            // Only ASCII bytes can start a match: the (at most two) bytes are looked for directly.
            for (int b = 0; b < 0x80; ++b)
                if (QChar::toCaseFolded(char32_t(b)) == first)
                    m_firstBytes.append(char(b));
        }
        for (int b = 0; b < 256; ++b) {
            // A byte outside ASCII that starts a character is decoded and folded; ASCII letters
            // fold within ASCII, but some other characters fold to ASCII (the Kelvin sign to "k").
            if (b < 0x80)
                m_candidate[b] = QChar::toCaseFolded(char32_t(b)) == m_folded.first();
            else
                m_candidate[b] = b >= 0xC0;
        }
    }

    qsizetype maxBytes() const { return m_exact ? m_bytes.size() : 4 * m_folded.size(); }

    // The first match starting at or after `at` in the piece. `last`: the piece ends the buffer.
    Result search(const QByteArray &piece, qsizetype at, bool last) const
    {
        return m_exact ? searchExact(piece, at, last) : searchFolded(piece, at, last);
    }

private:
    Result searchExact(const QByteArray &piece, qsizetype at, bool last) const
    {
        Result r;
        qsizetype hit = -1;
#ifdef Q_OS_UNIX
        if (at < piece.size()) {
            const void *found = memmem(piece.constData() + at, size_t(piece.size() - at), m_bytes.constData(),
                                       size_t(m_bytes.size()));
            if (found)
                hit = static_cast<const char *>(found) - piece.constData();
        }
#else
        hit = QByteArrayView(piece).indexOf(m_bytes, at);
#endif
        if (hit >= 0) {
            r.start = hit;
            r.end = hit + m_bytes.size();
            return r;
        }
        r.resume = last ? piece.size() : qMax(at, piece.size() - (m_bytes.size() - 1));
        return r;
    }

    // The next place at or after `i` where a match can start.
    qsizetype nextCandidate(const unsigned char *p, qsizetype n, qsizetype i) const
    {
        if (m_firstBytes.isEmpty()) {
            while (i < n && !m_candidate[p[i]])
                ++i;
            return i;
        }
        qsizetype best = n;
        for (char b : m_firstBytes) {
            const void *hit = std::memchr(p + i, b, size_t(best - i));
            if (hit)
                best = static_cast<const unsigned char *>(hit) - p;
        }
        return best;
    }

    Result searchFolded(const QByteArray &piece, qsizetype at, bool last) const
    {
        Result r;
        const auto *p = reinterpret_cast<const unsigned char *>(piece.constData());
        const qsizetype n = piece.size();
        const qsizetype m = m_folded.size();
        for (qsizetype i = at; (i = nextCandidate(p, n, i)) < n; ++i) {
            qsizetype j = i;
            qsizetype k = 0;
            for (; k < m; ++k) {
                char32_t c = 0;
                const int len = decodeAt(p + j, n - j, &c);
                if (len == 0) {
                    if (!last) {
                        r.resume = i; // undecided here: the next piece starts at this character
                        return r;
                    }
                    break;
                }
                if (QChar::toCaseFolded(c) != m_folded.at(k))
                    break;
                j += len;
            }
            if (k == m) {
                r.start = i;
                r.end = j;
                return r;
            }
        }
        r.resume = n;
        return r;
    }

    bool m_exact;
    QByteArray m_bytes;
    QList<char32_t> m_folded;
    bool m_candidate[256] = {};
    QByteArray m_firstBytes; // when not empty, the only bytes a match can start with
};

} // namespace

TextMatch find(const EditorControl *rich, const QString &text, qsizetype start, bool matchCase, bool wholeWord)
{
    TextMatch match;
    if (text.isEmpty())
        return match;
    const ByteMatch bytes = findBytes(rich, text, rich->charToByte(qMax<qsizetype>(0, start)), matchCase, wholeWord);
    if (bytes.found()) {
        match.start = rich->byteToChar(bytes.start);
        match.length = rich->byteToChar(bytes.end) - match.start;
    }
    return match;
}

ByteMatch findBytes(const EditorControl *rich, const QString &text, qsizetype from, bool matchCase, bool wholeWord)
{
    if (text.isEmpty())
        return ByteMatch();
    const qsizetype total = rich->documentByteLength();
    from = qBound<qsizetype>(0, from, total);
    const Needle needle(text, matchCase);
    // The first piece is small, so that a match close by costs little; each further piece doubles.
    qsizetype size = qMax<qsizetype>(kFirstPiece, 8 * needle.maxBytes());
    for (qsizetype pieceStart = from; pieceStart < total; size *= 2) {
        const QByteArray piece = rich->byteRange(pieceStart, size);
        const bool last = pieceStart + piece.size() >= total;
        Needle::Result r = needle.search(piece, 0, last);
        while (r.found()) {
            if (!wholeWord || rich->isWordAt(pieceStart + r.start, pieceStart + r.end))
                return ByteMatch{pieceStart + r.start, pieceStart + r.end};
            r = needle.search(piece, r.start + 1, last);
        }
        if (last)
            break;
        pieceStart += r.resume;
    }
    return ByteMatch();
}

bool selectionMatches(const EditorControl *rich, const QString &text, bool matchCase)
{
    if (text.isEmpty() || rich->selLength() != text.size())
        return false;
    return rich->selText().compare(text, caseOf(matchCase)) == 0;
}

qsizetype replaceAll(EditorControl *rich, const QString &find, const QString &replacement, qsizetype start,
                     bool matchCase)
{
    if (find.isEmpty())
        return 0;
    try {
        qsizetype count = 0;
        start = qMax<qsizetype>(0, start);
        if (matchCase) {
            // The buffer is read in place and stays untouched until the new text is complete.
            rich->replaceAllBytes(replaceExactly(rich->documentView(), find, replacement, rich->charToByte(start), &count));
        } else {
            const QString text = QString::fromUtf8(rich->documentView());
            rich->replaceAllText(replaceIgnoringCase(text, find, replacement, qMin(start, text.size()), &count));
        }
        return count;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

} // namespace tw::EditorSearch
