#include "colourcoder.h"

#include "colourcoding.h"
#include "document/documentcodec.h"
#include "document/documentsession.h"
#include "document/workspace.h"
#include "platform/editorcontrol.h"
#include "util/screen.h"
#include "util/textcodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tw {

namespace {

constexpr qint64 kProgressIntervalMs = 40;

// Colours of the RTF colour table for the numbers in use, as Scintilla's 0xBBGGRR.
int bgr(int r, int g, int b) { return r | (g << 8) | (b << 16); }

QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

} // namespace

ColourCoder::ColourCoder(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws)
{
    connect(ws.rich, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                if (type & QsciScintillaBase::SC_MOD_INSERTTEXT)
                    onInserted(position, length);
            });
}

void ColourCoder::onInserted(int position, int length)
{
    if (!m_coloured || m_running || length <= 0)
        return;
    EditorControl *rich = m_ws.rich;
    const long total = rich->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    if (length >= total) {
        m_coloured = false; // the whole content was replaced: it shows uncoloured
        return;
    }
    // Text typed into coloured text takes the look of the text before it (after it at the start),
    // as in a rich-text editor; it is not classified until the next colouring.
    const long neighbour = position > 0 ? position - 1 : position + length;
    const int style = int(rich->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)neighbour));
    if (style == 0)
        return;
    rich->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)position, 0L);
    rich->SendScintilla(QsciScintillaBase::SCI_SETSTYLING, (unsigned long)length, (long)style);
}

QByteArray ColourCoder::sourceBytes(const QByteArray &editorBytes, int encoding, bool *mapped)
{
    *mapped = false;
    switch (DocumentCodec::Encoding(encoding)) {
    case DocumentCodec::Encoding::Utf8:
        return editorBytes;
    case DocumentCodec::Encoding::Utf8Bom:
        return TextCodec::kUtf8Bom.toByteArray() + editorBytes;
    case DocumentCodec::Encoding::EightBit: {
        QByteArray bytes;
        if (TextCodec::fromEditor8Bit(editorBytes, &bytes)) {
            *mapped = true;
            return bytes;
        }
        // A character the 8-bit table cannot hold: colour the editor's own bytes.
        return editorBytes;
    }
    }
    return editorBytes;
}

QByteArray ColourCoder::editorStyles(const QByteArray &source, QByteArray colours, int encoding, bool mapped)
{
    unsigned char styleOf[256];
    for (int i = 0; i < 256; ++i)
        styleOf[i] = (unsigned char)i;
    styleOf[ColourCoding::Automatic] = kAutomaticStyle;

    if (!mapped) {
        // The editor holds the text without its byte-order mark.
        if (DocumentCodec::Encoding(encoding) == DocumentCodec::Encoding::Utf8Bom && source.startsWith(TextCodec::kUtf8Bom))
            colours.remove(0, 3);
        for (char &c : colours)
            c = char(styleOf[(unsigned char)c]);
        return colours;
    }
    // 8-bit text is held in the editor as UTF-8: a byte takes one to three editor bytes.
    unsigned char width[256];
    for (int b = 0; b < 256; ++b) {
        const char16_t ch = TextCodec::charFor8BitByte(uchar(b)).unicode();
        width[b] = ch < 0x80 ? 1 : ch < 0x800 ? 2 : 3;
    }
    QByteArray styles;
    styles.reserve(source.size() + source.size() / 2);
    for (qsizetype i = 0; i < source.size(); ++i) {
        const char s = char(styleOf[(unsigned char)colours.at(i)]);
        for (int k = width[(unsigned char)source.at(i)]; k > 0; --k)
            styles.append(s);
    }
    return styles;
}

void ColourCoder::defineStyles()
{
    EditorControl *rich = m_ws.rich;
    const long fore = rich->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::STYLE_DEFAULT);
    const long back = rich->SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_DEFAULT);
    const long bold = rich->SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, QsciScintillaBase::STYLE_DEFAULT);
    const long italic = rich->SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, QsciScintillaBase::STYLE_DEFAULT);
    QByteArray face(256, '\0');
    rich->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, QsciScintillaBase::STYLE_DEFAULT, face.data());
    face.truncate(qstrlen(face.constData()));

    const struct { int style; int colour; } styles[] = {
        {ColourCoding::Plain, bgr(0, 0, 0)},
        {ColourCoding::Tag, bgr(0, 0, 127)},
        {ColourCoding::Script, bgr(0, 127, 0)},
        {ColourCoding::Comment, bgr(127, 127, 127)},
        {kAutomaticStyle, int(fore)},
    };
    for (const auto &s : styles) {
        if (!face.isEmpty())
            rich->SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, s.style, face.constData());
        rich->SendScintilla(QsciScintillaBase::SCI_STYLESETSIZE, s.style, kPointSize);
        rich->SendScintilla(QsciScintillaBase::SCI_STYLESETBOLD, s.style, bold);
        rich->SendScintilla(QsciScintillaBase::SCI_STYLESETITALIC, s.style, italic);
        rich->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, s.style, s.colour);
        rich->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, s.style, back);
    }
}

void ColourCoder::progress(qsizetype chunk)
{
    // The status line counts pieces with full stops. Repainting after every piece would cost more
    // than the conversion itself, so the window is refreshed a few times a second instead.
    const qint64 now = clock().elapsed();
    if (chunk > 0 && now - m_lastProgress < kProgressIntervalMs)
        return;
    m_lastProgress = now;
    m_ws.showStatus(QStringLiteral("Re-Coloring Text..") + QString(chunk + 1, QLatin1Char('.')));
    // Typing and commands wait until the colouring is done; painting goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ColourCoder::ReColor()
{
    if (m_running)
        return;
    EditorControl *rich = m_ws.rich;
    DocumentSession *doc = m_ws.document;
    m_running = true;
    WaitCursor wait(WaitCursor::Wait);
    const qsizetype caret = rich->selStart();
    const bool dirty = doc->isDirty();
    m_ws.showStatus(QStringLiteral("Re-Coloring text.."));

    // The text stays as it is while the window keeps painting: the editor is read-only for the
    // run, which also lets the conversion read the editor's own buffer without a copy.
    const bool wasReadOnly = rich->SendScintilla(QsciScintillaBase::SCI_GETREADONLY) != 0;
    rich->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1UL);
    const auto *buffer = static_cast<const char *>(rich->SendScintillaPtrResult(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
    const QByteArray editorBytes = QByteArray::fromRawData(buffer, rich->documentByteLength());
    const int encoding = int(doc->encoding());
    bool mapped = false;
    const QByteArray source = sourceBytes(editorBytes, encoding, &mapped);
    QByteArray colours;
    m_lastProgress = clock().elapsed();
    // Pieces count characters: one per byte of 8-bit text, one per UTF-8 sequence otherwise.
    ColourCoding::convert(source, nullptr, &colours, [this](qsizetype chunk) { progress(chunk); },
                          mapped ? ColourCoding::Encoding::EightBit : ColourCoding::Encoding::Utf8);
    m_ws.showStatus(QStringLiteral("Finished color formatting..."));

    QByteArray styles = editorStyles(source, std::move(colours), encoding, mapped);
    rich->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, (unsigned long)wasReadOnly);
    defineStyles();
    const qsizetype length = qMin<qsizetype>(styles.size(), rich->documentByteLength());
    rich->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, 0UL, 0L);
    if (length > 0)
        rich->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)length, styles.constData());

    wait.restore();
    m_coloured = length > 0;
    rich->setSelStart(caret);
    if (doc->isDirty() != dirty)
        doc->setDirty(dirty);
    m_running = false;
}

} // namespace tw
