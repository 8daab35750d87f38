#pragma once

#include <QString>

namespace tw {

class EditorControl;

// Where the caret stands in the HTML: the tag being typed before it, and whether a position lies
// inside a tag.
namespace TagContext {

// The unfinished tag at the end of `before` (the text from the line's start up to the caret): from
// its last "<" to the end, or empty when there is no "<" or a ">" follows it.
QString currentTag(const QString &before);
// Whether the 1-based `pos` in `text` lies between a "<" and its ">": looking back from `pos` a
// "<" comes before any ">", and looking on from `pos` a ">" comes before any "<".
bool isInTag(const QString &text, qsizetype pos);

// The unfinished tag before the editor's caret, or empty (also when text is selected).
QString GetCurrentTag(const EditorControl *rich);
// isInTag on the editor's text; false for an empty text or a selection starting at 0.
bool IsInTag(const EditorControl *rich, qsizetype pos);

} // namespace TagContext
} // namespace tw
