#pragma once

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>

#include <functional>
#include <initializer_list>

class QKeyEvent;
class QMouseEvent;

namespace tw {

// The document editor. Speaks in character offsets (UTF-16 code units, as QString counts them),
// never bytes: selection start/length/text, lines, the right margin. Its buffer
// always holds UTF-8; the document layer converts other encodings on the way in and out.
class EditorControl : public QsciScintilla
{
    Q_OBJECT

public:
    enum class LineBreak { CrLf, Lf, Cr };
    static constexpr int kNoWrapMargin = 1000000000;

    explicit EditorControl(QWidget *parent = nullptr);

    // The whole buffer as UTF-8 bytes, and a fast replacement of it that is not an undo step.
    QByteArray documentBytes() const;
    // The buffer itself, valid until the next change; no copy.
    QByteArrayView documentView() const;
    // A copy of `length` bytes of the buffer from byte `start` (fewer at the end); the cost follows
    // the length, not the buffer's size.
    QByteArray byteRange(qsizetype start, qsizetype length) const;
    void setDocumentBytes(const QByteArray &utf8);
    qsizetype documentByteLength() const;

    // The line break Enter inserts.
    void setLineBreak(LineBreak lineBreak);
    LineBreak lineBreak() const;
    // The first line break in the text, or `fallback` when it has none.
    static LineBreak detectLineBreak(const QByteArray &bytes, LineBreak fallback);
    static LineBreak platformLineBreak();

    qsizetype textLength() const; // in characters
    qsizetype selStart() const;
    qsizetype selLength() const;
    QString selText() const;
    // Collapses the selection at `start`.
    void setSelStart(qsizetype start);
    // Extends the selection from its start.
    void setSelLength(qsizetype length);
    void setSelection(qsizetype start, qsizetype length);
    // Replaces the selection; the caret ends after the inserted text.
    void setSelText(const QString &text);
    // Replaces the selection by `map` of its text, where `map` works character by character, so
    // that a long selection can be read and replaced in pieces: memory stays at a piece beside what
    // undo keeps, and only stretches that change are replaced. One undo step; the caret ends after
    // the new text. Listeners hear of one change at the end.
    void mapSelection(const std::function<QString(const QString &)> &map);
    // Replaces the whole text as one undo step.
    void replaceAllText(const QString &text);
    // The same with the new text as UTF-8 bytes.
    void replaceAllBytes(const QByteArray &utf8);
    QString textRange(qsizetype start, qsizetype length) const;

    int lineCount() const;
    int lineFromChar(qsizetype pos) const;
    qsizetype lineIndex(int line) const;       // first character of the line
    qsizetype lineLengthAt(qsizetype pos) const; // characters of the line holding pos, without its break
    QString lineTextAt(int line) const;        // without the line break

    void setRightMarginTwips(int twips);
    int rightMarginTwips() const { return m_rightMargin; }

    // Position conversions between characters and buffer bytes.
    qsizetype charToByte(qsizetype ch) const;
    qsizetype byteToChar(qsizetype pos) const;
    // The selection in buffer bytes, for callers that work on the buffer itself (search): no
    // character counting, whatever the line length. `start` and `end` lie at characters' starts.
    qsizetype selByteStart() const;
    qsizetype selByteEnd() const;
    qsizetype selByteLength() const;
    void setByteSelection(qsizetype start, qsizetype end);
    // Whether the buffer's bytes [start, end) are one word by the editor's own word rule.
    bool isWordAt(qsizetype start, qsizetype end) const;

    // The caret's place and its line's height, in the viewport's coordinates.
    QRect caretRect() const;

    // Display styles colour the text without changing it. There is one style per buffer byte, so
    // positions and lengths here are buffer bytes; style 0 is the plain default look.
    int styleAt(qsizetype pos) const;
    void setStyle(qsizetype pos, qsizetype length, int style);
    // Styles the buffer from its start, one style per byte of `styles` (none past the buffer's end).
    void applyStyles(QByteArrayView styles);
    // Makes `style` look like the default text (font face, bold, italic, background) in the colour
    // `fore`, or the default text colour when `fore` is invalid, at `pointSize` points.
    void defineStyle(int style, const QColor &fore, int pointSize);
    QColor styleForeground(int style) const;
    int stylePointSize(int style) const;

    // Takes the keys out of the editor's own key map, so that they reach the window's shortcuts.
    void releaseKeys(std::initializer_list<QKeyCombination> keys);

    void setEditorFont(const QFont &font);
    void setBackColor(const QColor &color);

signals:
    // Emitted before the editor handles a key, with the event ignored; a handler that accepts the
    // event consumes the key.
    void keyDown(QKeyEvent *event);
    void mouseDown(QMouseEvent *event);
    void mouseUp(QMouseEvent *event);
    void contextMenuRequested(const QPoint &globalPos);
    // Text was inserted: `length` bytes at buffer byte `pos`. Not emitted while a whole text is
    // loaded or exchanged, or a selection mapped.
    void textInserted(qsizetype pos, qsizetype length);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Lines wrap where the right margin says, as far as the view is wide; kept while the view's
    // width changes, since the margin is not recomputed then.
    void applyWrapWidth();
    QByteArray rangeBytes(long start, long end) const;
    // Code units of the buffer's bytes [from, to), and the position `units` code units after
    // `from`, counted by reading the buffer in pieces.
    qsizetype unitsBetween(qsizetype from, qsizetype to) const;
    qsizetype positionAfterUnits(qsizetype from, qsizetype units, bool *exact = nullptr) const;
    // Counting along a long line starts from the nearest place counted before on it, so that a
    // search, its selection and the caret's report, all far along one minified line, each count a
    // short stretch. Any change of the text forgets them.
    struct Anchor
    {
        qsizetype byte = -1, units = -1;
    };
    void remember(qsizetype byte, qsizetype units) const;
    void forgetAnchors() const;
    mutable Anchor m_anchors[4];
    mutable int m_nextAnchor = 0;
    void ensureCharIndex() const;
    mutable bool m_charIndex = false;
    long send(unsigned msg, unsigned long wParam = 0, long lParam = 0) const;
    int m_rightMargin = kNoWrapMargin;

public:
    // A buffer filled apart from the one shown, from pieces of UTF-8, with no view taking part
    // (so the pieces may come from another thread); adoptBuffer shows it instead of the current
    // one. A builder destroyed unadopted drops its text.
    class BufferBuilder
    {
    public:
        BufferBuilder(BufferBuilder &&other) noexcept;
        BufferBuilder &operator=(BufferBuilder &&other) noexcept;
        ~BufferBuilder();
        // False when the editor cannot hold more (out of memory); the builder is then empty.
        bool append(const char *data, qsizetype length);

    private:
        friend class EditorControl;
        explicit BufferBuilder(void *loader) : m_loader(loader) {}
        void release();
        void *m_loader = nullptr;
    };
    // `expectedBytes` is reserved at once.
    BufferBuilder newBuffer(qsizetype expectedBytes);
    // Shows the built text instead of the buffer's, as setDocumentBytes does: not an undo step,
    // unmodified, the caret at the start, one change reported. The buffer's settings (code page,
    // tabs, line break, word characters) carry over. False when the builder failed or was used.
    bool adoptBuffer(BufferBuilder &&builder);
};

} // namespace tw
