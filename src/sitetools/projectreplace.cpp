/*
 * Finds text or a regular expression across many files and replaces the matches, keeping each
 * file's bytes outside them unchanged. Search reads each file, or its editor text, on several
 * threads and records every match with line, column and context. For each file with matches it
 * keeps a FileStamp: size, modification time and a digest of what was searched. Replace groups the
 * chosen hits by file and rejects files whose stamp no longer matches. It then either hands new
 * text to the editor or splices re-encoded replacements into the old bytes and saves them through
 * one SaveBatch. The last Replace's old bytes stay in a mutex-guarded record, which UndoLast
 * writes back to files still holding what Replace wrote.
 */
#include "projectreplace.h"

#include "util/filesave.h"
#include "util/textcodec.h"
#include "util/utility.h"

#include <QHashFunctions>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QStringMatcher>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace tw::ProjectReplace {

namespace {

constexpr qsizetype kBinaryProbe = 8 * 1024;
constexpr qsizetype kContextReach = 160; // characters of a long line kept on each side of a match
constexpr int kSavingThreads = 8;

// How the text was decoded, so that replacements are encoded the same way.
enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, EightBit };

// A file's text and how its bytes map back: the text begins `prefix` bytes into the file; UTF-16
// files may end in one stray byte, which stays as it is.
struct Decoded
{
    Encoding encoding = Encoding::Utf8;
    QString text;
    qsizetype prefix = 0;
};

// Tells a changed file from the one searched: two 64-bit hashes with different seeds (no defence
// against a file made to collide, which nothing here needs).
QByteArray digestOf(QByteArrayView bytes)
{
    const size_t h[2] = {qHashBits(bytes.data(), size_t(bytes.size()), 0x9E3779B9u),
                         qHashBits(bytes.data(), size_t(bytes.size()), 0x85EBCA6Bu)};
    return QByteArray(reinterpret_cast<const char *>(h), sizeof h);
}

// Digests the UTF-16 code units in memory, two bytes each, so it compares only with other text
// digests, never with a file's byte digest.
QByteArray textDigest(const QString &text)
{
    return digestOf(QByteArrayView(reinterpret_cast<const char *>(text.constData()), text.size() * 2));
}

bool isUtf16Bom(const QByteArray &bytes, Encoding *encoding)
{
    if (bytes.startsWith("\xFF\xFE")) {
        *encoding = Encoding::Utf16Le;
        return true;
    }
    if (bytes.startsWith("\xFE\xFF")) {
        *encoding = Encoding::Utf16Be;
        return true;
    }
    return false;
}

QString decodeUtf16(const QByteArray &bytes, bool bigEndian)
{
    // Code units as they are, unpaired surrogates too, so the text maps back unit for unit.
    const qsizetype n = (bytes.size() - 2) / 2;
    QString text(n, Qt::Uninitialized);
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + 2;
    char16_t *d = reinterpret_cast<char16_t *>(text.data());
    for (qsizetype i = 0; i < n; ++i, p += 2)
        d[i] = bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
    return text;
}

// No byte-order mark is written. Only replacement text is encoded here, and the mark stays among
// the copied bytes.
QByteArray encodeUtf16(const QString &text, bool bigEndian)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *o = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        *o++ = char(bigEndian ? u >> 8 : u & 0xFF);
        *o++ = char(bigEndian ? u & 0xFF : u >> 8);
    }
    return out;
}

// Empty `reason` when the bytes hold text.
Decoded decode(const QByteArray &bytes, QString *reason)
{
    Decoded d;
    // UTF-16 comes before the binary probe, since its text holds NUL bytes.
    if (isUtf16Bom(bytes, &d.encoding)) {
        d.prefix = 2;
        d.text = decodeUtf16(bytes, d.encoding == Encoding::Utf16Be);
        return d;
    }
    if (QByteArrayView(bytes).first(qMin(bytes.size(), kBinaryProbe)).contains('\0')) {
        *reason = QStringLiteral("binary");
        // The returned text is empty then, and callers go by the reason.
        return d;
    }
    if (TextCodec::isValidUtf8(bytes)) {
        const bool bom = TextCodec::hasUtf8Bom(bytes);
        d.encoding = bom ? Encoding::Utf8Bom : Encoding::Utf8;
        d.prefix = bom ? TextCodec::kUtf8Bom.size() : 0;
        d.text = QString::fromUtf8(QByteArrayView(bytes).sliced(d.prefix));
        return d;
    }
    // 8-bit text has no prefix: one byte per character.
    d.encoding = Encoding::EightBit;
    d.text = TextCodec::decode8Bit(bytes);
    return d;
}

// False when it could not be read; the reason goes to `reason`.
bool readFile(const QString &path, QByteArray *bytes, FileStamp *stamp, QString *reason)
{
    QFile file;
    QString error;
    if (!OpenRegularFile(&file, path, &error)) {
        *reason = QStringLiteral("unreadable: ") + error;
        return false;
    }
    // The modification time is taken before reading, so a later read can be compared with it.
    stamp->modified = file.fileTime(QFileDevice::FileModificationTime);
    // A file too large for memory is reported as unreadable rather than ending the program.
    try {
        *bytes = file.readAll();
    } catch (const std::bad_alloc &) {
        *reason = QStringLiteral("unreadable: the file is too large");
        return false;
    }
    if (file.error() != QFileDevice::NoError) {
        *reason = QStringLiteral("unreadable: ") + file.errorString();
        return false;
    }
    // The size is the number of bytes actually read.
    stamp->size = bytes->size();
    return true;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

bool isWholeWord(const QString &text, qsizetype start, qsizetype end)
{
    // A boundary fails only when both characters across it are word characters, so a match that
    // starts or ends with punctuation passes there. "cat" in "concat" fails; ".x" in "a.x" passes.
    const bool startOk = start == 0 || start >= end || !isWordChar(text.at(start - 1)) || !isWordChar(text.at(start));
    const bool endOk = end >= text.size() || end <= start || !isWordChar(text.at(end)) || !isWordChar(text.at(end - 1));
    return startOk && endOk;
}

// The compiled search: plain text or a regular expression.
class Matcher
{
public:
    explicit Matcher(const Options &options) : m_options(options)
    {
        if (options.regex) {
            QRegularExpression::PatternOptions po = QRegularExpression::MultilineOption;
            if (!options.matchCase)
                po |= QRegularExpression::CaseInsensitiveOption;
            // (*ANYCRLF) makes ^ and $ treat CR, LF and CR LF as line ends, the same breaks
            // placeHits counts.
            m_regex = QRegularExpression(QStringLiteral("(*ANYCRLF)") + options.find, po);
            if (!m_regex.isValid())
                m_error = QStringLiteral("Bad regular expression: ") + m_regex.errorString();
            else
                m_regex.optimize();
        } else {
            m_plain = QStringMatcher(options.find, options.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        }
        // Checked last, so an empty search reports this error rather than a pattern error.
        if (options.find.isEmpty())
            m_error = QStringLiteral("Nothing to find.");
    }

    QString error() const { return m_error; }

    // Calls `hit(start, length)` for each match, left to right, none overlapping and none empty.
    template <typename F>
    bool forEach(const QString &text, const std::atomic_bool *cancel, F &&hit) const
    {
        // from may reach text.size(), so a regular expression can still match at the very end.
        qsizetype from = 0;
        int sinceCheck = 0;
        while (from <= text.size()) {
            // The cancel flag is read once every 4096 tries; a false result means cancelled.
            if (cancel && ++sinceCheck == 4096) {
                sinceCheck = 0;
                if (cancel->load())
                    return false;
            }
            qsizetype start, length;
            if (m_options.regex) {
                const QRegularExpressionMatch m = m_regex.match(text, from);
                if (!m.hasMatch())
                    break;
                start = m.capturedStart();
                length = m.capturedLength();
                // Empty matches are dropped and the search moves on one unit, so it cannot stay on
                // one spot.
                if (length == 0) {
                    from = start + 1;
                    continue;
                }
            } else {
                start = m_plain.indexIn(text, from);
                if (start < 0)
                    break;
                length = m_options.find.size();
            }
            // A match that fails the whole-word test is retried one unit later, so a match
            // overlapping it can still be found.
            if (m_options.wholeWord && !isWholeWord(text, start, start + length)) {
                from = start + 1;
                continue;
            }
            hit(start, length);
            from = start + length;
        }
        return true;
    }

    // The replacement for the match at `start` of `length`, or nothing when it is no longer there.
    std::optional<QString> replacementAt(const QString &text, qsizetype start, qsizetype length,
                                         const QString &replacement) const
    {
        // For plain text, the same range must still equal the search text in the same case mode,
        // and the replacement is used literally, with no backslash escapes.
        if (!m_options.regex) {
            if (start + length > text.size()
                || QStringView(text).sliced(start, length).compare(m_options.find, m_options.matchCase
                                                                     ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0)
                return std::nullopt;
            return replacement;
        }
        // The match is anchored at the hit's start and must have the hit's length, or the hit
        // counts as gone.
        const QRegularExpressionMatch m =
            m_regex.match(text, start, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch() || m.capturedLength() != length)
            return std::nullopt;
        return expand(replacement, m);
    }

private:
    static QString expand(const QString &replacement, const QRegularExpressionMatch &m)
    {
        QString out;
        out.reserve(replacement.size());
        // A backslash and a digit name a group. A second digit joins only when the two-digit
        // number does not exceed the last captured group: with 3 groups "\12" gives group 1 then
        // "2", and with 12 groups it gives group 12. "\0" is the whole match and "\\" a backslash.
        // Any other backslash, or one at the end, is kept as written.
        const int groups = m.lastCapturedIndex();
        for (qsizetype i = 0; i < replacement.size(); ++i) {
            const QChar c = replacement.at(i);
            if (c != u'\\' || i + 1 == replacement.size()) {
                out += c;
                continue;
            }
            const QChar n = replacement.at(i + 1);
            if (n == u'\\') {
                out += n;
                ++i;
            } else if (n.isDigit() && n.unicode() < 0x80) {
                int group = n.digitValue();
                ++i;
                if (i + 1 < replacement.size() && replacement.at(i + 1).isDigit() && replacement.at(i + 1).unicode() < 0x80
                    && group * 10 + replacement.at(i + 1).digitValue() <= groups) {
                    group = group * 10 + replacement.at(i + 1).digitValue();
                    ++i;
                }
                out += m.captured(group);
            } else {
                out += c;
            }
        }
        return out;
    }

    Options m_options;
    QRegularExpression m_regex;
    QStringMatcher m_plain;
    QString m_error;
};

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Line, column and context of each match, in one walk over the text's line breaks.
void placeHits(const QString &file, const QString &text, const QList<std::pair<qsizetype, qsizetype>> &matches,
               QList<Hit> *hits)
{
    const QStringView view(text);
    // The next position of c from `from`, or the text's size when there is none.
    const auto nextOf = [&](char16_t c, qsizetype from) {
        const qsizetype i = view.indexOf(QChar(c), from);
        return i < 0 ? text.size() : i;
    };
    qsizetype lf = nextOf(u'\n', 0), cr = nextOf(u'\r', 0), lineStart = 0;
    int line = 1;
    hits->reserve(hits->size() + matches.size());
    // matches arrive in increasing start order, as forEach gives them, so the break positions only
    // move forward.
    for (const auto &[start, length] : matches) {
        // A line ends at LF, at CR LF (counted at its LF) and at a CR on its own.
        while (qMin(lf, cr) < start) {
            if (lf < cr) {
                lineStart = lf + 1;
                lf = nextOf(u'\n', lineStart);
            } else {
                if (cr + 1 >= text.size() || text.at(cr + 1) != u'\n')
                    lineStart = cr + 1, ++line;
                cr = nextOf(u'\r', cr + 1);
                continue;
            }
            ++line;
        }
        // The context starts at most kContextReach units before the match, and never before the
        // line start. It ends at the line end, and never more than kContextReach units after the
        // match.
        const qsizetype reachEnd = qMin(text.size(), start + length + kContextReach);
        const qsizetype lineEnd = qMin(reachEnd, qMax(start, qMin(lf, cr)));
        const qsizetype from = qMax(lineStart, start - kContextReach);
        // The column is 1-based and counts UTF-16 units.
        hits->append(Hit{file, line, int(start - lineStart + 1), start, length, text.mid(from, lineEnd - from)});
    }
}

// Maps character offsets of the text to byte offsets of the file, for offsets that only grow.
class ByteMap
{
public:
    ByteMap(const QByteArray &bytes, const Decoded &d) : m_bytes(bytes), m_d(d), m_byte(d.prefix) {}

    // Offsets asked for must not decrease, because the UTF-8 cursor only moves forward.
    qsizetype byteOf(qsizetype unit)
    {
        switch (m_d.encoding) {
        // 8-bit text has one byte per unit and no prefix; UTF-16 has two bytes per unit after the
        // mark.
        case Encoding::EightBit:
            return unit;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be:
            return m_d.prefix + 2 * unit;
        case Encoding::Utf8:
        case Encoding::Utf8Bom:
            break;
        }
        const auto *p = reinterpret_cast<const uchar *>(m_bytes.constData());
        while (m_unit < unit) {
            // Eight ASCII bytes at a time: one unit each.
            if (unit - m_unit >= 8 && m_bytes.size() - m_byte >= 8) {
                quint64 w;
                std::memcpy(&w, p + m_byte, 8);
                // No high bit set in any of the eight bytes means all eight are ASCII.
                if (!(w & 0x8080808080808080ULL)) {
                    m_byte += 8;
                    m_unit += 8;
                    continue;
                }
            }
            const uchar c = p[m_byte];
            // The lead byte gives the sequence length, and a four-byte sequence is a surrogate
            // pair, two units. Example: "é!" is two bytes for é then one for "!", so unit 1 maps
            // to byte 2.
            const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            m_byte += len;
            m_unit += len == 4 ? 2 : 1;
        }
        return m_byte;
    }

private:
    // Both references must outlive the map.
    const QByteArray &m_bytes;
    const Decoded &m_d;
    qsizetype m_unit = 0;
    qsizetype m_byte;
};

bool encodeFor(Encoding encoding, const QString &text, QByteArray *out)
{
    switch (encoding) {
    case Encoding::Utf8:
    case Encoding::Utf8Bom:
        *out = text.toUtf8();
        return true;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be:
        *out = encodeUtf16(text, encoding == Encoding::Utf16Be);
        return true;
    case Encoding::EightBit: {
        bool ok = true;
        *out = TextCodec::encode8Bit(text, &ok);
        // False when some character has no 8-bit form.
        return ok;
    }
    }
    return false;
}

// What the last Replace wrote: each file's old bytes and a digest of its new ones.
struct UndoEntry
{
    QString file;
    QByteArray oldBytes;
    QByteArray newDigest;
};

// Guards undoRecord, which each Replace overwrites and UndoLast empties.
QMutex undoMutex;
QList<UndoEntry> undoRecord;

const QString kChangedOnDisk = QStringLiteral("changed on disk since the search");
const QString kChangedInEditor = QStringLiteral("changed in the editor since the search");


// Runs work(0) .. work(count - 1) on up to `threads` threads, the caller's among them, and calls
// tick(number done) on the caller's thread as they finish. Once `cancel` is set no more start.
void inParallel(qsizetype count, int threads, const std::atomic_bool *cancel,
                const std::function<void(qsizetype)> &work, const std::function<void(qsizetype)> &tick)
{
    std::atomic<qsizetype> next{0}, done{0};
    auto run = [&](bool caller) {
        // An atomic counter hands out the indices, so each item is worked once across all threads.
        for (qsizetype i; (i = next.fetch_add(1)) < count;) {
            // Once cancel is set, each thread stops at its next index; work already begun
            // finishes.
            if (cancel && cancel->load())
                return;
            work(i);
            const qsizetype d = done.fetch_add(1) + 1;
            // Only the caller's thread ticks, but with the count done on all threads, so the count
            // may jump.
            if (caller && tick)
                tick(d);
        }
    };
    std::vector<std::thread> helpers;
    // There are no more helpers than items beyond the first, so a count of 0 or 1, or a thread
    // count of 1, starts none.
    const qsizetype extra = qMin<qsizetype>(qMax(threads, 1) - 1, count - 1);
    for (qsizetype t = 0; t < extra; ++t)
        helpers.emplace_back(run, false);
    run(true);
    // The helpers are joined before returning, since run holds references to this frame.
    for (std::thread &t : helpers)
        t.join();
}

// One file of a search: what the caller gives, and what the search found.
struct FileSearch
{
    QString file;
    // The editor's text when the file is open there, searched instead of the disk.
    std::optional<QString> open;
    // True when the file was finished, skipped or not; false after cancellation.
    bool done = false;
    QString skipped;
    FileStamp stamp;
    QList<Hit> hits;
};

void searchFile(const Matcher &matcher, const std::atomic_bool *cancel, FileSearch *job)
{
    QByteArray bytes;
    Decoded d;
    if (job->open) {
        d.text = *job->open;
        job->stamp.fromEditor = true;
    } else {
        // A read or decode failure leaves its reason in skipped, which ends the file as done.
        if (readFile(job->file, &bytes, &job->stamp, &job->skipped))
            d = decode(bytes, &job->skipped);
        if (!job->skipped.isEmpty()) {
            job->done = true;
            return;
        }
    }
    QList<std::pair<qsizetype, qsizetype>> matches;
    if (!matcher.forEach(d.text, cancel, [&](qsizetype s, qsizetype l) { matches.append({s, l}); }))
        return;
    job->done = true;
    if (matches.isEmpty())
        return;
    // The digest is taken only for files with matches, the only ones Search keeps. Editor text and
    // disk bytes are digested differently, and fromEditor tells which.
    job->stamp.digest = job->stamp.fromEditor ? textDigest(d.text) : digestOf(bytes);
    placeHits(job->file, d.text, matches, &job->hits);
}

// One file of a replace: its hits and what the caller said of it; then the outcome.
struct FileReplace
{
    QString file;
    // These point into the hit list given to Replace, which must outlive the jobs.
    QList<const Hit *> hits;
    FileStamp stamp;
    bool known = false;       // searched
    // The new text goes to the editor instead of the disk.
    bool toEditor = false;
    bool checkEditor = false; // `open` holds what the editor has now
    std::optional<QString> open;
    QString skipped;
    QString newText;          // for the editor
    UndoEntry undo;
};

void replaceInFile(const Matcher &matcher, const QString &replacement, SaveBatch *batch, FileReplace *job)
{
    const auto skip = [&](const QString &reason) { job->skipped = reason; };
    // An invalid search skips every file with its error.
    if (!matcher.error().isEmpty())
        return skip(matcher.error());
    // Only files that had matches in the search have a stamp.
    if (!job->known)
        return skip(QStringLiteral("not part of the search"));
    const FileStamp &stamp = job->stamp;
    if (stamp.fromEditor && !job->toEditor)
        return skip(QStringLiteral("searched in the editor, no longer open there"));

    // The text as it was searched, and the bytes behind it when it came from the disk.
    QByteArray bytes;
    Decoded d;
    if (stamp.fromEditor) {
        // The editor's text must digest as it did when it was searched.
        if (!job->open || textDigest(*job->open) != stamp.digest)
            return skip(kChangedInEditor);
        d.text = *job->open;
    } else {
        FileStamp now;
        QString reason;
        if (!readFile(job->file, &bytes, &now, &reason))
            return skip(reason);
        // Size, modification time and digest must all match what Search saw.
        if (now.size != stamp.size || now.modified != stamp.modified || digestOf(bytes) != stamp.digest)
            return skip(kChangedOnDisk);
        d = decode(bytes, &reason);
        // A file open in an editor is written only when the editor holds the same text as the
        // disk.
        if (job->checkEditor && (!job->open || *job->open != d.text))
            return skip(kChangedInEditor);
    }

    QList<const Hit *> &fileHits = job->hits;
    // Sorted by start; the sort is stable, so equal starts keep their given order.
    std::stable_sort(fileHits.begin(), fileHits.end(), [](const Hit *a, const Hit *b) { return a->start < b->start; });

    // The new text as pieces: kept text and replacements, one after the other.
    QList<std::pair<qsizetype, qsizetype>> kept; // (start, end) of the text kept before each replacement
    QStringList replacements;
    qsizetype at = 0;
    for (const Hit *h : std::as_const(fileHits)) {
        if (h->start < at)
            continue; // overlaps the one before
        // Every hit is checked again against the text, and one that fails skips the whole file, so
        // a file is replaced in full or not at all. For overlaps: with hits at 5 (length 3) and 6
        // (length 2), the second starts before 8 and is dropped.
        const std::optional<QString> r = matcher.replacementAt(d.text, h->start, h->length, replacement);
        if (!r)
            return skip(QStringLiteral("the text found is no longer there"));
        kept.append({at, h->start});
        replacements.append(*r);
        at = h->start + h->length;
    }

    if (job->toEditor) {
        QString &text = job->newText;
        text.reserve(d.text.size());
        for (qsizetype i = 0; i < kept.size(); ++i) {
            text += QStringView(d.text).sliced(kept[i].first, kept[i].second - kept[i].first);
            text += replacements[i];
        }
        // The text after the last replacement.
        text += QStringView(d.text).sliced(at);
        return;
    }

    // Bytes outside the replaced text are copied from the file as they are.
    ByteMap map(bytes, d);
    QList<QByteArray> encoded(replacements.size());
    QString lastReplacement; // most often every replacement is the same text, encoded once
    QList<QByteArrayView> parts;
    parts.reserve(2 * replacements.size() + 1);
    qsizetype byteAt = 0;
    for (qsizetype i = 0; i < replacements.size(); ++i) {
        // Byte offsets are asked in increasing order, as ByteMap needs: each kept end, then the
        // next kept start.
        const qsizetype keptEnd = map.byteOf(kept[i].second);
        parts.append(QByteArrayView(bytes).sliced(byteAt, keptEnd - byteAt));
        // Equal consecutive replacements share the encoded bytes.
        if (i > 0 && replacements[i] == lastReplacement)
            encoded[i] = encoded[i - 1];
        else if (!encodeFor(d.encoding, replacements[i], &encoded[i]))
            return skip(QStringLiteral("the replacement has characters this file's encoding cannot hold"));
        lastReplacement = replacements[i];
        parts.append(encoded[i]);
        // The next kept start equals this hit's end; after the last hit the offset is at.
        byteAt = map.byteOf(i + 1 < kept.size() ? kept[i + 1].first : at);
    }
    parts.append(QByteArrayView(bytes).sliced(byteAt));

    QByteArray newBytes;
    qsizetype newSize = 0;
    // Sized once before joining.
    for (QByteArrayView p : std::as_const(parts))
        newSize += p.size();
    newBytes.reserve(newSize);
    for (QByteArrayView p : std::as_const(parts))
        newBytes.append(p);
    QString error;
    // The file is written when Replace commits the batch, and the undo entry is used only if that
    // commit succeeds for this file.
    if (!batch->add(job->file, {newBytes}, &error))
        return skip(QStringLiteral("not written: ") + error);
    // The old bytes are the whole file as read, for UndoLast to write back; the digest lets
    // UndoLast tell that the file is unchanged since.
    job->undo = {job->file, bytes, digestOf(newBytes)};
}

} // namespace

SearchResult Search(const QStringList &files, const Options &options, const std::atomic_bool *cancel,
                    const std::function<void(int, int)> &progress, const OpenText &openText)
{
    SearchResult result;
    const Matcher matcher(options);
    result.error = matcher.error();
    if (!result.error.isEmpty())
        return result;

    // Each file once; editors are asked here, on the caller's thread.
    QList<FileSearch> jobs;
    QSet<QString> seen;
    // Duplicates are dropped, and openText is called here on the caller's thread, not by the
    // workers.
    for (const QString &file : files) {
        if (seen.contains(file))
            continue;
        seen.insert(file);
        FileSearch job;
        job.file = file;
        job.open = openText ? openText(file) : std::nullopt;
        jobs.append(std::move(job));
    }

    // Progress is counted in the files given: 10 files with 2 duplicates make 8 jobs, and 4 jobs
    // done report 4 × 10 / 8 = 5 of 10.
    const int total = int(files.size());
    inParallel(jobs.size(), QThread::idealThreadCount(), cancel,
                                  [&](qsizetype i) { searchFile(matcher, cancel, &jobs[i]); },
                                  [&](qsizetype done) {
                                      if (progress)
                                          progress(int(done * total / qMax<qsizetype>(1, jobs.size())), total);
                                  });
    // Any unfinished file means the search was cancelled.
    result.cancelled = std::any_of(jobs.cbegin(), jobs.cend(), [](const FileSearch &j) { return !j.done; });
    qsizetype hitCount = 0;
    for (const FileSearch &job : std::as_const(jobs))
        hitCount += job.hits.size();
    result.hits.reserve(hitCount);
    for (FileSearch &job : jobs) {
        if (!job.done)
            continue;
        // Skipped files are listed only once their job has finished.
        if (!job.skipped.isEmpty())
            result.skipped.append({job.file, job.skipped});
        if (job.hits.isEmpty())
            continue;
        // Only files with hits get a stamp, so Replace knows no others.
        result.files.insert(job.file, job.stamp);
        for (Hit &h : job.hits)
            result.hits.append(std::move(h));
    }
    if (progress && !result.cancelled)
        progress(total, total);
    return result;
}

ReplaceResult Replace(const SearchResult &search, const QList<Hit> &hits, const QString &replacement,
                      const Options &options, const std::function<bool(const QString &)> &inEditor,
                      const std::function<void(const QString &, const QString &)> &editorText,
                      const OpenText &openText)
{
    const Matcher matcher(options);

    // The hits of each file, in the order the files first appear; editors are asked here.
    QList<FileReplace> jobs;
    QHash<QString, qsizetype> index;
    // Jobs follow the order in which files first appear among the hits.
    for (const Hit &h : hits) {
        auto it = index.find(h.file);
        if (it == index.end()) {
            FileReplace job;
            job.file = h.file;
            // A file not in the search gets a default stamp and is later skipped as unknown.
            job.stamp = search.files.value(h.file);
            job.known = search.files.contains(h.file);
            job.toEditor = inEditor && inEditor(h.file);
            // The editor's current text is fetched only when there is a way to ask for it.
            job.checkEditor = job.toEditor && bool(openText);
            if (job.checkEditor)
                job.open = openText(h.file);
            it = index.insert(h.file, jobs.size());
            jobs.append(std::move(job));
        }
        jobs[*it].hits.append(&h);
    }

    // Saves wait on the disk more than on the processor, so several run at once; the batch waits
    // for the disk for many files at a time.
    SaveBatch batch;
    // No cancel and no progress: once begun, every file is tried.
    inParallel(jobs.size(), kSavingThreads, nullptr,
               [&](qsizetype i) { replaceInFile(matcher, replacement, &batch, &jobs[i]); }, {});
    // A failure at commit overrides the job's outcome, so its undo entry is not kept.
    for (const SaveBatch::Failure &f : batch.commit())
        jobs[index.value(f.path)].skipped = QStringLiteral("not written: ") + f.reason;

    ReplaceResult result;
    QList<UndoEntry> undo;
    for (FileReplace &job : jobs) {
        if (!job.skipped.isEmpty()) {
            result.skipped.append({job.file, job.skipped});
        } else if (job.toEditor) {
            // editorText is called here, on the caller's thread, after all files are done.
            if (editorText)
                editorText(job.file, job.newText);
            result.toEditor.append(job.file);
        } else {
            result.changed.append(job.file);
            undo.append(std::move(job.undo));
        }
    }
    // The record is replaced even when nothing changed, so a Replace that wrote nothing leaves
    // nothing to undo.
    QMutexLocker lock(&undoMutex);
    undoRecord = std::move(undo);
    return result;
}

ReplaceResult UndoLast()
{
    QList<UndoEntry> undo;
    {
        QMutexLocker lock(&undoMutex);
        // Taking the record empties it, so a second UndoLast finds nothing.
        undo.swap(undoRecord);
    }
    ReplaceResult result;
    SaveBatch batch;
    QStringList written;
    for (const UndoEntry &e : std::as_const(undo)) {
        QByteArray bytes;
        FileStamp now;
        QString reason;
        if (!readFile(e.file, &bytes, &now, &reason)) {
            result.skipped.append({e.file, reason});
            continue;
        }
        // A file changed since the replace is left alone.
        if (digestOf(bytes) != e.newDigest) {
            result.skipped.append({e.file, QStringLiteral("changed since the replace")});
            continue;
        }
        QString error;
        if (!batch.add(e.file, {e.oldBytes}, &error)) {
            result.skipped.append({e.file, QStringLiteral("not written: ") + error});
            continue;
        }
        written.append(e.file);
    }
    QSet<QString> failed;
    for (const SaveBatch::Failure &f : batch.commit()) {
        result.skipped.append({f.path, QStringLiteral("not written: ") + f.reason});
        failed.insert(f.path);
    }
    // The changed files are those added to the batch that its commit did not report as failed.
    for (const QString &file : std::as_const(written)) {
        if (!failed.contains(file))
            result.changed.append(file);
    }
    return result;
}

} // namespace tw::ProjectReplace
