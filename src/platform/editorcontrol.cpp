#include "editorcontrol.h"

#include "util/colourvalue.h"

#include <Qsci/qscicommandset.h>

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <cstring>
#include <utility>

namespace tw {

EditorControl::EditorControl(QWidget *parent) : QsciScintilla(parent)
{
    setUtf8(true);
    setMarginWidth(1, 0);
    setMarginWidth(0, 0);
    setWrapMode(WrapNone);
    setEolVisibility(false);
    setTabWidth(8);
    setIndentationsUseTabs(true);
    setAutoIndent(false);
    setBraceMatching(NoBraceMatch);
    setLineBreak(platformLineBreak());
    // Laying out a line measures every character of it, which on a long line (a minified page)
    // takes far longer than drawing. Layouts of the lines on screen are kept until their text
    // changes, so that caret blinks, scrolling and selecting do not measure them again; and more
    // measured pieces of text are kept for reuse.
    send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
    send(SCI_SETPOSITIONCACHE, 65536);
    // Paste and drops insert plain text only; Scintilla never takes formatting.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))
                    forgetAnchors();
                if (type & SC_MOD_INSERTTEXT)
                    emit textInserted(position, length);
            });
}

long EditorControl::send(unsigned msg, unsigned long wParam, long lParam) const
{
    return SendScintilla(msg, wParam, lParam);
}

QByteArray EditorControl::rangeBytes(long start, long end) const
{
    if (end <= start)
        return QByteArray();
    QByteArray buffer(end - start + 1, Qt::Uninitialized);
    SendScintilla(SCI_GETTEXTRANGE, start, end, buffer.data());
    buffer.chop(1);
    return buffer;
}

QByteArrayView EditorControl::documentView() const
{
    const long len = send(SCI_GETLENGTH);
    const char *p = reinterpret_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER));
    return QByteArrayView(p, len);
}

QByteArray EditorControl::byteRange(qsizetype start, qsizetype length) const
{
    const qsizetype total = send(SCI_GETLENGTH);
    start = qBound<qsizetype>(0, start, total);
    length = qBound<qsizetype>(0, length, total - start);
    return rangeBytes(long(start), long(start + length));
}

QByteArray EditorControl::documentBytes() const
{
    return documentView().toByteArray();
}

void EditorControl::ensureCharIndex() const
{
    // Kept up to date by the editor once made; made on first use so opening a large file does not
    // pay for it.
    if (m_charIndex)
        return;
    m_charIndex = true;
    send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
}

qsizetype EditorControl::documentByteLength() const
{
    return send(SCI_GETLENGTH);
}

void EditorControl::setDocumentBytes(const QByteArray &utf8)
{
    // Change notifications carry a copy of the text: for a whole document they would double the
    // memory and the time, so they are off while it loads and one change is reported after.
    const long mask = send(SCI_GETMODEVENTMASK);
    send(SCI_SETMODEVENTMASK, 0);
    forgetAnchors(); // changes now go unreported
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_CLEARALL);
    if (!utf8.isEmpty()) {
        send(SCI_ALLOCATE, utf8.size() + 1);
        SendScintilla(SCI_APPENDTEXT, (uintptr_t)utf8.size(), utf8.constData());
    }
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETUNDOCOLLECTION, 1);
    send(SCI_SETSAVEPOINT);
    send(SCI_SETMODEVENTMASK, mask);
    forgetAnchors();
    send(SCI_GOTOPOS, 0);
    emit textChanged();
}

void EditorControl::setLineBreak(LineBreak lineBreak)
{
    switch (lineBreak) {
    case LineBreak::CrLf: setEolMode(EolWindows); break;
    case LineBreak::Lf: setEolMode(EolUnix); break;
    case LineBreak::Cr: setEolMode(EolMac); break;
    }
}

EditorControl::LineBreak EditorControl::lineBreak() const
{
    switch (eolMode()) {
    case EolWindows: return LineBreak::CrLf;
    case EolMac: return LineBreak::Cr;
    default: return LineBreak::Lf;
    }
}

EditorControl::LineBreak EditorControl::detectLineBreak(const QByteArray &bytes, LineBreak fallback)
{
    const qsizetype cr = bytes.indexOf('\r');
    const qsizetype lf = bytes.indexOf('\n');
    if (cr < 0 && lf < 0)
        return fallback;
    if (cr >= 0 && (lf < 0 || cr < lf))
        return (cr + 1 < bytes.size() && bytes.at(cr + 1) == '\n') ? LineBreak::CrLf : LineBreak::Cr;
    return LineBreak::Lf;
}

EditorControl::LineBreak EditorControl::platformLineBreak()
{
#ifdef Q_OS_WIN
    return LineBreak::CrLf;
#else
    return LineBreak::Lf;
#endif
}

namespace {

// The editor finds a line's first character through its line index, then steps character by
// character along the line. On very long lines (minified pages) that stepping is slow, so beyond
// this many bytes or code units the buffer is read in pieces and counted here instead.
constexpr qsizetype kLongStretch = 16 * 1024;
constexpr qsizetype kCountPiece = 1024 * 1024;

// How many bytes of the word have their top bit set (and no other bit), without a population
// count instruction, which not every target has.
inline int bytesSet(quint64 topBits)
{
    return int(((topBits >> 7) * 0x0101010101010101ULL) >> 56);
}

// UTF-16 code units of valid UTF-8: one per character, two for a character of four bytes.
qsizetype codeUnits(const char *p, qsizetype n)
{
    constexpr quint64 high = 0x8080808080808080ULL;
    qsizetype units = 0;
    qsizetype i = 0;
    for (; n - i >= 8; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        const quint64 continuation = w & ~(w << 1) & high;
        const quint64 fourByteLead = w & (w << 1) & (w << 2) & (w << 3) & high;
        units += 8 - bytesSet(continuation) + bytesSet(fourByteLead);
    }
    for (; i < n; ++i) {
        const auto b = static_cast<unsigned char>(p[i]);
        units += (b & 0xC0) != 0x80;
        units += b >= 0xF0;
    }
    return units;
}

inline int unitsOfLead(unsigned char b)
{
    return (b & 0xC0) == 0x80 ? 0 : b >= 0xF0 ? 2 : 1;
}

} // namespace

qsizetype EditorControl::selByteStart() const
{
    return send(SCI_GETSELECTIONSTART);
}

qsizetype EditorControl::selByteEnd() const
{
    return send(SCI_GETSELECTIONEND);
}

qsizetype EditorControl::selByteLength() const
{
    return send(SCI_GETSELECTIONEND) - send(SCI_GETSELECTIONSTART);
}

void EditorControl::setByteSelection(qsizetype start, qsizetype end)
{
    send(SCI_SETSEL, (unsigned long)start, long(end));
}

bool EditorControl::isWordAt(qsizetype start, qsizetype end) const
{
    return send(SCI_ISRANGEWORD, (unsigned long)start, (long)end) != 0;
}

void EditorControl::remember(qsizetype byte, qsizetype units) const
{
    m_anchors[m_nextAnchor] = Anchor{byte, units};
    m_nextAnchor = (m_nextAnchor + 1) % int(std::size(m_anchors));
}

void EditorControl::forgetAnchors() const
{
    for (Anchor &a : m_anchors)
        a = Anchor();
}

qsizetype EditorControl::charToByte(qsizetype ch) const
{
    if (ch <= 0)
        return 0;
    ensureCharIndex();
    const long total = send(SCI_GETLENGTH);
    const long line = send(SCI_LINEFROMINDEXPOSITION, ch, SC_LINECHARACTERINDEX_UTF16);
    const long lineStart = send(SCI_POSITIONFROMLINE, line);
    const long lineChar = send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16);
    if (ch - lineChar > kLongStretch) {
        // From the nearest place counted before on this line, at or before the one asked for.
        qsizetype from = lineStart, fromUnits = lineChar;
        for (const Anchor &a : m_anchors)
            if (a.byte >= from && a.units >= fromUnits && a.units <= ch)
                from = a.byte, fromUnits = a.units;
        bool exact = false;
        const qsizetype pos = positionAfterUnits(from, ch - fromUnits, &exact);
        if (exact)
            remember(pos, ch);
        return pos;
    }
    const long pos = send(SCI_POSITIONRELATIVECODEUNITS, lineStart, ch - lineChar);
    if (pos <= 0 && ch - lineChar > 0)
        return positionAfterUnits(lineStart, ch - lineChar); // past the end, or half-way into a character
    return qMin<qsizetype>(pos, total);
}

qsizetype EditorControl::byteToChar(qsizetype pos) const
{
    if (pos <= 0)
        return 0;
    ensureCharIndex();
    const long line = send(SCI_LINEFROMPOSITION, pos);
    const long lineStart = send(SCI_POSITIONFROMLINE, line);
    const long lineChar = send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16);
    if (pos - lineStart > kLongStretch) {
        // From the nearest place counted before on this line; counts add up over stretches of
        // bytes, so one after the place asked for serves as well as one before it.
        qsizetype from = lineStart, fromUnits = lineChar;
        for (const Anchor &a : m_anchors)
            if (a.byte >= lineStart && a.units >= lineChar && qAbs(a.byte - pos) < qAbs(from - pos))
                from = a.byte, fromUnits = a.units;
        const qsizetype units = from <= pos ? fromUnits + unitsBetween(from, pos) : fromUnits - unitsBetween(pos, from);
        if ((static_cast<unsigned char>(send(SCI_GETCHARAT, pos)) & 0xC0) != 0x80)
            remember(pos, units);
        return units;
    }
    return lineChar + send(SCI_COUNTCODEUNITS, lineStart, pos);
}

qsizetype EditorControl::unitsBetween(qsizetype from, qsizetype to) const
{
    qsizetype units = 0;
    for (qsizetype at = from; at < to; at += kCountPiece) {
        const QByteArray piece = rangeBytes(long(at), long(qMin(to, at + kCountPiece)));
        units += codeUnits(piece.constData(), piece.size());
    }
    return units;
}

qsizetype EditorControl::positionAfterUnits(qsizetype from, qsizetype units, bool *exact) const
{
    const qsizetype total = send(SCI_GETLENGTH);
    if (exact)
        *exact = false;
    for (qsizetype at = from; at < total;) {
        const QByteArray piece = rangeBytes(long(at), long(qMin(total, at + kCountPiece)));
        const qsizetype inPiece = codeUnits(piece.constData(), piece.size());
        if (inPiece < units) {
            units -= inPiece;
            at += piece.size();
            continue;
        }
        // The place is in this piece: step over whole characters while they fit. A character of
        // two code units that only half fits is not stepped over.
        const auto *p = reinterpret_cast<const unsigned char *>(piece.constData());
        qsizetype i = 0;
        for (; i < piece.size(); ++i) {
            const int u = unitsOfLead(p[i]);
            if (u > units) {
                if (exact)
                    *exact = units == 0 && u > 0;
                return at + i;
            }
            units -= u;
        }
        at += piece.size(); // the last character may go on in the next piece
    }
    return total;
}

qsizetype EditorControl::textLength() const
{
    return byteToChar(send(SCI_GETLENGTH));
}

qsizetype EditorControl::selStart() const
{
    return byteToChar(send(SCI_GETSELECTIONSTART));
}

qsizetype EditorControl::selLength() const
{
    const long a = send(SCI_GETSELECTIONSTART);
    const long b = send(SCI_GETSELECTIONEND);
    // Nothing selected needs no count, and no index of the whole text built for one.
    return b <= a ? 0 : byteToChar(b) - byteToChar(a);
}

QString EditorControl::selText() const
{
    const long a = send(SCI_GETSELECTIONSTART);
    const long b = send(SCI_GETSELECTIONEND);
    if (b <= a)
        return QString();
    return QString::fromUtf8(rangeBytes(a, b));
}

void EditorControl::setSelStart(qsizetype start)
{
    const long pos = charToByte(qBound<qsizetype>(0, start, textLength()));
    send(SCI_SETSEL, pos, pos);
}

void EditorControl::setSelLength(qsizetype length)
{
    const qsizetype start = selStart();
    setSelection(start, length);
}

void EditorControl::setSelection(qsizetype start, qsizetype length)
{
    const qsizetype total = textLength();
    start = qBound<qsizetype>(0, start, total);
    const qsizetype end = qBound<qsizetype>(start, start + qMax<qsizetype>(0, length), total);
    send(SCI_SETSEL, charToByte(start), charToByte(end));
}

void EditorControl::setSelText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    send(SCI_TARGETFROMSELECTION);
    SendScintilla(SCI_REPLACETARGET, (unsigned long)utf8.size(), utf8.constData());
    const long end = send(SCI_GETTARGETEND);
    send(SCI_SETSEL, end, end);
}

void EditorControl::mapSelection(const std::function<QString(const QString &)> &map)
{
    constexpr qsizetype kPiece = 1024 * 1024;
    qsizetype pos = send(SCI_GETSELECTIONSTART);
    qsizetype end = send(SCI_GETSELECTIONEND);
    if (end <= pos)
        return;
    auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    // As when the whole text is exchanged, the change notifications (which carry the text) are off
    // meanwhile, and one change is reported after.
    const long mask = send(SCI_GETMODEVENTMASK);
    send(SCI_SETMODEVENTMASK, 0);
    forgetAnchors(); // changes now go unreported
    send(SCI_BEGINUNDOACTION);
    while (pos < end) {
        QByteArray piece = rangeBytes(long(pos), long(qMin(end, pos + kPiece)));
        if (pos + piece.size() < end) {
            // End the piece before the character that goes on past it.
            qsizetype cut = piece.size();
            if (isContinuation(rangeBytes(long(pos + cut), long(pos + cut + 1)).at(0))) {
                while (cut > 0 && isContinuation(piece.at(cut - 1)))
                    --cut;
                if (cut > 0)
                    --cut; // the lead byte
            }
            if (cut > 0)
                piece.truncate(cut);
        }
        const QByteArray mapped = map(QString::fromUtf8(piece)).toUtf8();
        if (mapped != piece) {
            // Replace only the stretch between the bytes that stay, widened to whole characters.
            const qsizetype shorter = qMin(piece.size(), mapped.size());
            qsizetype prefix = 0;
            while (prefix < shorter && piece.at(prefix) == mapped.at(prefix))
                ++prefix;
            qsizetype suffix = 0;
            while (suffix < shorter - prefix && piece.at(piece.size() - 1 - suffix) == mapped.at(mapped.size() - 1 - suffix))
                ++suffix;
            while (prefix > 0 && prefix < piece.size() && isContinuation(piece.at(prefix)))
                --prefix;
            while (suffix > 0 && isContinuation(piece.at(piece.size() - suffix)))
                --suffix;
            send(SCI_SETTARGETRANGE, pos + prefix, pos + piece.size() - suffix);
            SendScintilla(SCI_REPLACETARGET, (unsigned long)(mapped.size() - prefix - suffix), mapped.constData() + prefix);
        }
        pos += mapped.size();
        end += mapped.size() - piece.size();
    }
    send(SCI_ENDUNDOACTION);
    send(SCI_SETMODEVENTMASK, mask);
    forgetAnchors();
    send(SCI_SETSEL, end, end);
    emit textChanged();
}

void EditorControl::replaceAllText(const QString &text)
{
    replaceAllBytes(text.toUtf8());
}

void EditorControl::replaceAllBytes(const QByteArray &utf8)
{
    // One undo step. As when loading, the change notifications (which copy the text) are off
    // while the whole text is exchanged, and one change is reported after.
    const long mask = send(SCI_GETMODEVENTMASK);
    send(SCI_SETMODEVENTMASK, 0);
    forgetAnchors(); // changes now go unreported
    send(SCI_SETTARGETRANGE, 0, send(SCI_GETLENGTH));
    SendScintilla(SCI_REPLACETARGET, (unsigned long)utf8.size(), utf8.constData());
    send(SCI_SETMODEVENTMASK, mask);
    forgetAnchors();
    emit textChanged();
}

QString EditorControl::textRange(qsizetype start, qsizetype length) const
{
    const long a = charToByte(start);
    const long b = charToByte(start + length);
    if (b <= a)
        return QString();
    return QString::fromUtf8(rangeBytes(a, b));
}

int EditorControl::lineCount() const
{
    return int(send(SCI_GETLINECOUNT));
}

int EditorControl::lineFromChar(qsizetype pos) const
{
    return int(send(SCI_LINEFROMPOSITION, charToByte(pos)));
}

qsizetype EditorControl::lineIndex(int line) const
{
    if (line < 0 || line >= lineCount())
        return -1;
    ensureCharIndex();
    return send(SCI_INDEXPOSITIONFROMLINE, line, SC_LINECHARACTERINDEX_UTF16);
}

qsizetype EditorControl::lineLengthAt(qsizetype pos) const
{
    const long line = send(SCI_LINEFROMPOSITION, charToByte(pos));
    const long start = send(SCI_POSITIONFROMLINE, line);
    const long end = send(SCI_GETLINEENDPOSITION, line);
    return send(SCI_COUNTCODEUNITS, start, end);
}

QString EditorControl::lineTextAt(int line) const
{
    if (line < 0 || line >= lineCount())
        return QString();
    const long start = send(SCI_POSITIONFROMLINE, line);
    const long end = send(SCI_GETLINEENDPOSITION, line);
    if (end <= start)
        return QString();
    return QString::fromUtf8(rangeBytes(start, end));
}

void EditorControl::setRightMarginTwips(int twips)
{
    m_rightMargin = twips;
    setWrapMode(twips >= kNoWrapMargin ? WrapNone : WrapWord);
    applyWrapWidth();
}

void EditorControl::applyWrapWidth()
{
    long blank = 0;
    if (m_rightMargin < kNoWrapMargin) {
        const long wrapPx = long(qint64(m_rightMargin) * logicalDpiX() / 1440);
        long textLeft = send(SCI_GETMARGINLEFT);
        for (int margin = 0; margin < 5; ++margin)
            textLeft += send(SCI_GETMARGINWIDTHN, margin);
        blank = qMax(0L, long(viewport()->width()) - textLeft - wrapPx);
    }
    if (send(SCI_GETMARGINRIGHT) != blank)
        send(SCI_SETMARGINRIGHT, 0, blank);
}

void EditorControl::resizeEvent(QResizeEvent *event)
{
    QsciScintilla::resizeEvent(event);
    applyWrapWidth();
}

QRect EditorControl::caretRect() const
{
    const long pos = send(SCI_GETCURRENTPOS);
    const int x = int(send(SCI_POINTXFROMPOSITION, 0, pos));
    const int y = int(send(SCI_POINTYFROMPOSITION, 0, pos));
    const int lineHeight = int(send(SCI_TEXTHEIGHT, send(SCI_LINEFROMPOSITION, pos)));
    return QRect(x, y, 1, lineHeight);
}

int EditorControl::styleAt(qsizetype pos) const
{
    return int(send(SCI_GETSTYLEAT, (unsigned long)pos));
}

void EditorControl::setStyle(qsizetype pos, qsizetype length, int style)
{
    send(SCI_STARTSTYLING, (unsigned long)pos);
    send(SCI_SETSTYLING, (unsigned long)length, style);
}

void EditorControl::applyStyles(QByteArrayView styles)
{
    const qsizetype length = qMin<qsizetype>(styles.size(), documentByteLength());
    send(SCI_STARTSTYLING, 0);
    if (length > 0)
        SendScintilla(SCI_SETSTYLINGEX, (unsigned long)length, styles.data());
}

void EditorControl::defineStyle(int style, const QColor &fore, int pointSize)
{
    QByteArray face(256, '\0');
    SendScintilla(SCI_STYLEGETFONT, STYLE_DEFAULT, face.data());
    face.truncate(qstrlen(face.constData()));
    if (!face.isEmpty())
        SendScintilla(SCI_STYLESETFONT, style, face.constData());
    send(SCI_STYLESETSIZE, style, pointSize);
    send(SCI_STYLESETBOLD, style, send(SCI_STYLEGETBOLD, STYLE_DEFAULT));
    send(SCI_STYLESETITALIC, style, send(SCI_STYLEGETITALIC, STYLE_DEFAULT));
    send(SCI_STYLESETFORE, style,
         fore.isValid() ? long(colourValue(fore.red(), fore.green(), fore.blue())) : send(SCI_STYLEGETFORE, STYLE_DEFAULT));
    send(SCI_STYLESETBACK, style, send(SCI_STYLEGETBACK, STYLE_DEFAULT));
}

QColor EditorControl::styleForeground(int style) const
{
    const Rgb c = rgbOf(quint32(send(SCI_STYLEGETFORE, style)));
    return QColor(c.red, c.green, c.blue);
}

int EditorControl::stylePointSize(int style) const
{
    return int(send(SCI_STYLEGETSIZE, style));
}

void EditorControl::releaseKeys(std::initializer_list<QKeyCombination> keys)
{
    QsciCommandSet *commands = standardCommands();
    for (const QKeyCombination combo : keys) {
        const int key = combo.toCombined();
        while (QsciCommand *command = commands->boundTo(key)) {
            if (command->key() == key)
                command->setKey(0);
            else
                command->setAlternateKey(0);
        }
    }
}

void EditorControl::setEditorFont(const QFont &font)
{
    setFont(font);
    send(SCI_STYLESETFONT, STYLE_DEFAULT, 0);
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, font.family().toUtf8().constData());
    send(SCI_STYLESETSIZE, STYLE_DEFAULT, font.pointSize() > 0 ? font.pointSize() : 9);
    send(SCI_STYLESETBOLD, STYLE_DEFAULT, font.bold());
    send(SCI_STYLESETITALIC, STYLE_DEFAULT, font.italic());
}

void EditorControl::setBackColor(const QColor &color)
{
    setPaper(color);
    send(SCI_STYLESETBACK, STYLE_DEFAULT, long(colourValue(color.red(), color.green(), color.blue())));
}

void EditorControl::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
    emit keyDown(event);
    if (event->isAccepted())
        return;
    event->accept();
    QsciScintilla::keyPressEvent(event);
}

void EditorControl::mousePressEvent(QMouseEvent *event)
{
    emit mouseDown(event);
    QsciScintilla::mousePressEvent(event);
}

void EditorControl::mouseReleaseEvent(QMouseEvent *event)
{
    QsciScintilla::mouseReleaseEvent(event);
    emit mouseUp(event);
}

void EditorControl::contextMenuEvent(QContextMenuEvent *event)
{
    // The owner shows its own menu for the right button.
    emit contextMenuRequested(event->globalPos());
    event->accept();
}

} // namespace tw

// The editor component's interface for filling a document apart from any view, declared as the
// component declares it (its header is not installed here): the same name at the same scope and the
// functions in their order, so that calls reach the component's implementation and run-time type
// checks see the component's own class.
class ILoader
{
public:
    virtual int Release() = 0;
    virtual int AddData(const char *data, ptrdiff_t length) = 0; // 0 on success
    virtual void *ConvertToDocument() = 0;
};

namespace tw {

static ILoader *loaderOf(void *p)
{
    return static_cast<ILoader *>(p);
}

EditorControl::BufferBuilder::BufferBuilder(BufferBuilder &&other) noexcept
    : m_loader(std::exchange(other.m_loader, nullptr))
{
}

EditorControl::BufferBuilder &EditorControl::BufferBuilder::operator=(BufferBuilder &&other) noexcept
{
    if (this != &other) {
        release();
        m_loader = std::exchange(other.m_loader, nullptr);
    }
    return *this;
}

EditorControl::BufferBuilder::~BufferBuilder()
{
    release();
}

void EditorControl::BufferBuilder::release()
{
    if (m_loader)
        loaderOf(std::exchange(m_loader, nullptr))->Release();
}

bool EditorControl::BufferBuilder::append(const char *data, qsizetype length)
{
    if (!m_loader)
        return false;
    if (length > 0 && loaderOf(m_loader)->AddData(data, ptrdiff_t(length)) != 0) {
        release();
        return false;
    }
    return true;
}

EditorControl::BufferBuilder EditorControl::newBuffer(qsizetype expectedBytes)
{
    // A document of its own; undo is off in it until it is shown. The editor moves its whole buffer
    // to a larger one when an insertion would fill it to the last byte, and reading it whole asks
    // for a byte more: a little room beyond the text saves two copies of it.
    constexpr qsizetype kRoom = 64;
    const long loader = SendScintilla(SCI_CREATELOADER, (unsigned long)(qMax<qsizetype>(0, expectedBytes) + kRoom),
                                      long(SC_DOCUMENTOPTION_DEFAULT));
    return BufferBuilder(reinterpret_cast<void *>(loader));
}

bool EditorControl::adoptBuffer(BufferBuilder &&builder)
{
    if (!builder.m_loader)
        return false;
    void *document = loaderOf(std::exchange(builder.m_loader, nullptr))->ConvertToDocument();

    // What belongs to the buffer rather than the view, taken over by the new one.
    const long codePage = send(SCI_GETCODEPAGE);
    const long eolMode = send(SCI_GETEOLMODE);
    const long tabWidth = send(SCI_GETTABWIDTH);
    const long indent = send(SCI_GETINDENT);
    const long useTabs = send(SCI_GETUSETABS);
    const long tabIndents = send(SCI_GETTABINDENTS);
    const long backspaceUnindents = send(SCI_GETBACKSPACEUNINDENTS);
    QByteArray wordChars(send(SCI_GETWORDCHARS) + 1, '\0');
    SendScintilla(SCI_GETWORDCHARS, 0UL, wordChars.data());
    QByteArray whitespaceChars(send(SCI_GETWHITESPACECHARS) + 1, '\0');
    SendScintilla(SCI_GETWHITESPACECHARS, 0UL, whitespaceChars.data());
    QByteArray punctuationChars(send(SCI_GETPUNCTUATIONCHARS) + 1, '\0');
    SendScintilla(SCI_GETPUNCTUATIONCHARS, 0UL, punctuationChars.data());

    const long mask = send(SCI_GETMODEVENTMASK);
    send(SCI_SETMODEVENTMASK, 0);
    forgetAnchors(); // changes now go unreported
    // The old text goes first, so that the two are not held at once longer than needed.
    send(SCI_SETUNDOCOLLECTION, 0);
    send(SCI_CLEARALL);
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document); // the view takes its own reference
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    m_charIndex = false;

    send(SCI_SETCODEPAGE, codePage);
    send(SCI_SETEOLMODE, eolMode);
    send(SCI_SETTABWIDTH, tabWidth);
    send(SCI_SETINDENT, indent);
    send(SCI_SETUSETABS, useTabs);
    send(SCI_SETTABINDENTS, tabIndents);
    send(SCI_SETBACKSPACEUNINDENTS, backspaceUnindents);
    // The character classes are set in order: word characters reset the other two.
    SendScintilla(SCI_SETWORDCHARS, 0UL, wordChars.constData());
    SendScintilla(SCI_SETWHITESPACECHARS, 0UL, whitespaceChars.constData());
    SendScintilla(SCI_SETPUNCTUATIONCHARS, 0UL, punctuationChars.constData());

    send(SCI_SETUNDOCOLLECTION, 1);
    send(SCI_EMPTYUNDOBUFFER);
    send(SCI_SETSAVEPOINT);
    send(SCI_SETMODEVENTMASK, mask);
    forgetAnchors();
    send(SCI_GOTOPOS, 0);
    emit textChanged();
    return true;
}

} // namespace tw
