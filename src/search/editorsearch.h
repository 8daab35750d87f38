#pragma once

#include <QString>

namespace tw {

class EditorControl;

// A stretch of the editor's text, in characters.
struct TextMatch
{
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
};

// A stretch of the editor's buffer, in bytes.
struct ByteMatch
{
    qsizetype start = -1;
    qsizetype end = -1;
    bool found() const { return start >= 0; }
};

// Searching the editor's text. Find, Replace and Replace All use one matcher, so they agree on what
// matches: letter case is ignored by Unicode's case folding, character by character, for letters
// of every script and for 8-bit documents alike (the editor holds those as Unicode). The find text
// is plain text: no character of it has a special meaning. Whole words follow the editor's own
// word rule.
namespace EditorSearch {

// The first match at or after `start` (a character offset) up to the end of the text.
TextMatch find(const EditorControl *rich, const QString &text, qsizetype start, bool matchCase, bool wholeWord);

// The same from the buffer position `from` (a byte offset at a character's start), in bytes. The
// buffer is read in place, forward from `from`, in pieces that grow as the search goes on: the
// time follows the distance to the match, not the size of the document.
ByteMatch findBytes(const EditorControl *rich, const QString &text, qsizetype from, bool matchCase, bool wholeWord);

// Whether the selection as a whole is a match for `text`; empty selections never are.
bool selectionMatches(const EditorControl *rich, const QString &text, bool matchCase);

// The text with every match of `find` at or after `start` replaced, left to right; the text a
// replacement produces is never searched again. Returns the number of replacements, or -1 when
// the text could not be built (the editor is then left unchanged). The editor's whole text is
// assigned once, as one undo step, also when nothing was replaced.
qsizetype replaceAll(EditorControl *rich, const QString &find, const QString &replacement, qsizetype start,
                     bool matchCase);

} // namespace EditorSearch
} // namespace tw
