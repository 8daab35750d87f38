#include "colourcoder.h"

#include "colourcoding.h"
#include "document/documentcodec.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "desktop/screen.h"
#include "util/textcodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace tw {

namespace {

constexpr qint64 kProgressIntervalMs = 40;

QElapsedTimer &clock()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer;
}

} // namespace

ColourCoder::ColourCoder(EditorControl *rich, DocumentSession *document, QObject *parent)
    : QObject(parent), m_rich(rich), m_document(document)
{
    connect(rich, &EditorControl::textInserted, this, &ColourCoder::onInserted);
}

void ColourCoder::onInserted(qsizetype position, qsizetype length)
{
    if (!m_coloured || m_running || length <= 0)
        return;
    if (length >= m_rich->documentByteLength()) {
        m_coloured = false; // the whole content was replaced: it shows uncoloured
        return;
    }
    // Text typed into coloured text takes the look of the text before it (after it at the start),
    // as in a rich-text editor; it is not classified until the next colouring.
    const qsizetype neighbour = position > 0 ? position - 1 : position + length;
    const int style = m_rich->styleAt(neighbour);
    if (style == 0)
        return;
    m_rich->setStyle(position, length, style);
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
    // The colours of the RTF colour table for the numbers in use; text before the first switch
    // keeps the editor's own colour.
    const struct { int style; QColor colour; } styles[] = {
        {ColourCoding::Plain, QColor(0, 0, 0)},
        {ColourCoding::Tag, QColor(0, 0, 127)},
        {ColourCoding::Script, QColor(0, 127, 0)},
        {ColourCoding::Comment, QColor(127, 127, 127)},
        {kAutomaticStyle, QColor()},
    };
    for (const auto &s : styles)
        m_rich->defineStyle(s.style, s.colour, kPointSize);
}

void ColourCoder::progress(qsizetype chunk)
{
    // The status line counts pieces with full stops. Repainting after every piece would cost more
    // than the conversion itself, so the window is refreshed a few times a second instead.
    const qint64 now = clock().elapsed();
    if (chunk > 0 && now - m_lastProgress < kProgressIntervalMs)
        return;
    m_lastProgress = now;
    emit statusChanged(QStringLiteral("Re-Coloring Text..") + QString(chunk + 1, QLatin1Char('.')));
    // Typing and commands wait until the colouring is done; painting goes on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ColourCoder::ReColor()
{
    if (m_running)
        return;
    EditorControl *rich = m_rich;
    DocumentSession *doc = m_document;
    m_running = true;
    WaitCursor wait(WaitCursor::Wait);
    const qsizetype caret = rich->selStart();
    const bool dirty = doc->isDirty();
    emit statusChanged(QStringLiteral("Re-Coloring text.."));

    // The text stays as it is while the window keeps painting: the editor is read-only for the
    // run, which also lets the conversion read the editor's own buffer without a copy.
    const bool wasReadOnly = rich->isReadOnly();
    rich->setReadOnly(true);
    const QByteArrayView buffer = rich->documentView();
    const QByteArray editorBytes = QByteArray::fromRawData(buffer.data(), buffer.size());
    const int encoding = int(doc->encoding());
    bool mapped = false;
    const QByteArray source = sourceBytes(editorBytes, encoding, &mapped);
    QByteArray colours;
    m_lastProgress = clock().elapsed();
    // Pieces count characters: one per byte of 8-bit text, one per UTF-8 sequence otherwise.
    ColourCoding::convert(source, nullptr, &colours, [this](qsizetype chunk) { progress(chunk); },
                          mapped ? ColourCoding::Encoding::EightBit : ColourCoding::Encoding::Utf8);
    emit statusChanged(QStringLiteral("Finished color formatting..."));

    QByteArray styles = editorStyles(source, std::move(colours), encoding, mapped);
    rich->setReadOnly(wasReadOnly);
    defineStyles();
    const qsizetype length = qMin<qsizetype>(styles.size(), rich->documentByteLength());
    rich->applyStyles(styles);

    wait.restore();
    m_coloured = length > 0;
    rich->setSelStart(caret);
    if (doc->isDirty() != dirty)
        doc->setDirty(dirty);
    m_running = false;
}

} // namespace tw
