#include "tagcontext.h"

#include "platform/editorcontrol.h"

namespace tw::TagContext {

namespace {
// How far back from the caret a tag opening is looked for; tags are typed on one line and are short.
constexpr qsizetype kMaxTagLength = 400;
} // namespace

QString currentTag(const QString &before)
{
    const qsizetype open = before.lastIndexOf(QLatin1Char('<'));
    if (open < 0 || before.indexOf(QLatin1Char('>'), open) >= 0)
        return QString();
    return before.mid(open);
}

bool isInTag(const QString &text, qsizetype pos)
{
    if (pos < 1 || pos > text.size())
        return false;
    bool opened = false;
    for (qsizetype i = pos - 1; i >= 0; --i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('>'))
            break;
        if (c == QLatin1Char('<')) {
            opened = true;
            break;
        }
    }
    if (!opened)
        return false;
    for (qsizetype i = pos - 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<'))
            return false;
        if (c == QLatin1Char('>'))
            return true;
    }
    return false;
}

QString GetCurrentTag(const EditorControl *rich)
{
    if (rich->selLength() > 0)
        return QString();
    const qsizetype pos = rich->selStart();
    const qsizetype lineStart = rich->lineIndex(rich->lineFromChar(pos));
    const qsizetype col = pos - lineStart;
    if (lineStart < 0 || col <= 0)
        return QString();
    // Only the characters just before the caret matter, however long the line is.
    const qsizetype from = pos - qMin(col, kMaxTagLength);
    return currentTag(rich->textRange(from, pos - from));
}

bool IsInTag(const EditorControl *rich, qsizetype pos)
{
    if (rich->textLength() == 0 || rich->selStart() == 0)
        return false;
    return isInTag(rich->text(), pos);
}

} // namespace tw::TagContext
