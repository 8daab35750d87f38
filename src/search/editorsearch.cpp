#include "editorsearch.h"

#include "platform/editorcontrol.h"

#include <Qsci/qsciscintillabase.h>

#include <new>

namespace tw::EditorSearch {

namespace {

Qt::CaseSensitivity caseOf(bool matchCase)
{
    return matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The editor's own word rule, as its whole-word search applies it.
bool isWord(const EditorControl *rich, qsizetype start, qsizetype end)
{
    return rich->SendScintilla(QsciScintillaBase::SCI_ISRANGEWORD, rich->charToByte(start), rich->charToByte(end)) != 0;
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

} // namespace

TextMatch find(const EditorControl *rich, const QString &text, qsizetype start, bool matchCase, bool wholeWord)
{
    TextMatch match;
    const qsizetype length = rich->textLength();
    start = qBound<qsizetype>(0, start, length);
    if (text.isEmpty() || text.size() > length - start)
        return match;
    const QString rest = rich->textRange(start, length - start);
    for (qsizetype from = 0;;) {
        const qsizetype at = rest.indexOf(text, from, caseOf(matchCase));
        if (at < 0)
            return match;
        if (!wholeWord || isWord(rich, start + at, start + at + text.size())) {
            match.start = start + at;
            match.length = text.size();
            return match;
        }
        from = at + 1;
    }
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
