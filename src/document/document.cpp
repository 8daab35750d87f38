/*
 * Loads files into the editor and writes them back in the encoding and line-break style they had.
 * A load streams the file in 1 MiB pieces, checks each as UTF-8 and appends it to a fresh editor
 * buffer while LineBreakFinder notes the first break; the shown text is replaced only once the
 * whole file has passed. If any piece fails, the file is read again whole and DocumentCodec
 * converts it as 8-bit text. Caption, path and the modified flag change through setters that
 * signal only on a real change, and every editor text change sets the modified flag.
 */
#include "document.h"

#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "util/filenames.h"
#include "util/textcodec.h"
#include "util/utility.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <new>

namespace tw {

namespace {

constexpr qsizetype kReadPiece = qsizetype(1) << 20;

// Where the last whole UTF-8 sequence of `bytes` ends: a sequence cut by the end of a piece waits
// for the next piece.
qsizetype wholeSequencesEnd(const char *bytes, qsizetype size)
{
    // Scans back at most four bytes, the longest sequence. Example: size 10 ending in E2 82, a
    // three-byte lead at index 8, gives 8 + 3 > 10, so 8 is returned and those two bytes wait for
    // the next piece; an ASCII last byte returns size at once.
    for (qsizetype i = size - 1; i >= 0 && i >= size - 4; --i) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x80)
            return size;
        if (c >= 0xC0) {
            const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return i + length > size ? i : size;
        }
    }
    return size; // anything else is invalid, which the check itself finds
}

// The first line break of a text read in pieces.
class LineBreakFinder
{
public:
    // Pieces after the first break are ignored. A CR ending one piece leaves the choice to the
    // next piece's first byte: LF makes it CrLf, anything else a lone Cr.
    void add(const char *bytes, qsizetype size)
    {
        if (m_found || size == 0)
            return;
        if (m_pendingCr) {
            set(bytes[0] == '\n' ? EditorControl::LineBreak::CrLf : EditorControl::LineBreak::Cr);
            return;
        }
        for (qsizetype i = 0; i < size; ++i) {
            if (bytes[i] == '\n') {
                set(EditorControl::LineBreak::Lf);
                return;
            }
            if (bytes[i] == '\r') {
                if (i + 1 < size)
                    set(bytes[i + 1] == '\n' ? EditorControl::LineBreak::CrLf : EditorControl::LineBreak::Cr);
                else
                    m_pendingCr = true;
                return;
            }
        }
    }
    // A CR that is the text's very last byte counts as Cr; text with no break at all gets
    // `fallback`.
    EditorControl::LineBreak result(EditorControl::LineBreak fallback) const
    {
        return m_found ? m_lineBreak : m_pendingCr ? EditorControl::LineBreak::Cr : fallback;
    }

private:
    void set(EditorControl::LineBreak lineBreak)
    {
        m_lineBreak = lineBreak;
        m_found = true;
    }
    bool m_found = false;
    bool m_pendingCr = false;
    EditorControl::LineBreak m_lineBreak = EditorControl::LineBreak::Lf;
};

} // namespace

Document::Document(EditorControl *editor, QObject *parent) : QObject(parent), m_editor(editor)
{
    connect(m_editor, &QsciScintilla::textChanged, this, &Document::onTextChanged);
}

QString Document::templatePath()
{
    return AppPaths::templateFile();
}

// An existing template is never overwritten; the starter's CRLF breaks make a new document from it
// load as CrLf.
bool Document::ensureDefaultTemplate()
{
    const QString path = templatePath();
    if (QFileInfo::exists(path))
        return true;
    static const char kTemplate[] =
        "<HTML>\r\n<HEAD>\r\n<TITLE></TITLE>\r\n</HEAD>\r\n<BODY>\r\n\r\n</BODY>\r\n</HTML>\r\n";
    return WriteFileBytes(path, QByteArray(kTemplate));
}

void Document::onTextChanged()
{
    setModified(true);
}

void Document::setModified(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void Document::setCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

void Document::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged(path);
}

QString Document::fileCaption(const QString &path)
{
    return FileNameOf(path) + QLatin1String(kTitleSuffix);
}

Document::LoadResult Document::load(const QString &path, Load how)
{
    // None of these checks touches the editor, so a refused file leaves the shown text as it was.
    const QString nameProblem = UnrepresentableNameProblem(path);
    if (!nameProblem.isEmpty())
        return {LoadResult::BadName, nameProblem};
    if (!FileExists(path))
        return {LoadResult::Missing, QStringLiteral("The file does not exist.")};
    if (FileLength(path) > kMaxFileSize)
        return {LoadResult::TooLarge, QStringLiteral("The file is larger than 1 GB.")};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {LoadResult::Unreadable, file.errorString()};
    // Kept so that, after the reads, a file that delivered fewer bytes than this is reported
    // instead of loaded short.
    const qint64 size = file.size();

    // Valid UTF-8 (nearly every page) goes to the editor piece by piece as it is read, into a
    // buffer of its own that replaces the shown one only once the whole file proved good. Anything
    // else is 8-bit text, read again whole and converted.
    EditorControl::BufferBuilder buffer = m_editor->newBuffer(size);
    // Up to three bytes of a cut sequence are carried to the front, and a full piece is read after
    // them, so four spare bytes always suffice.
    QByteArray piece(kReadPiece + 4, Qt::Uninitialized);
    LineBreakFinder lineBreak;
    qsizetype carried = 0; // the start of a sequence the previous piece cut off
    qint64 total = 0;
    bool utf8 = true;
    bool bom = false;
    for (;;) {
        const qint64 n = file.read(piece.data() + carried, kReadPiece);
        if (n < 0)
            return {LoadResult::Unreadable, file.errorString()};
        if (n == 0)
            break;
        // Only the newly read bytes are searched, since carried ones were searched with their own
        // piece; the search goes on even after UTF-8 has failed.
        if (std::memchr(piece.constData() + carried, '\x1a', size_t(n)))
            return {LoadResult::Binary, QStringLiteral("The file contains binary data.")};
        const char *data = piece.constData();
        const qsizetype have = carried + qsizetype(n);
        qsizetype start = 0;
        // A byte-order mark is looked for only at the start of the file and kept out of the
        // editor's text; finding it picks Utf8Bom over Utf8.
        if (total == 0 && have >= TextCodec::kUtf8Bom.size()
            && QByteArrayView(data, TextCodec::kUtf8Bom.size()) == TextCodec::kUtf8Bom) {
            bom = true;
            start = TextCodec::kUtf8Bom.size();
        }
        total += n;
        if (!utf8) {
            carried = 0; // only looking for the end-of-file byte now
            continue;
        }
        const qsizetype end = wholeSequencesEnd(data, have);
        // Once a piece fails, streaming into the buffer stops; the rest of the file is still read
        // for the 0x1A search, and the buffer is replaced by the 8-bit one later.
        if (end < start || !TextCodec::isValidUtf8(QByteArray::fromRawData(data + start, end - start))) {
            utf8 = false;
            carried = 0;
            continue;
        }
        lineBreak.add(data + start, end - start);
        if (!buffer.append(data + start, end - start))
            return {LoadResult::Unreadable, QStringLiteral("The file is too large to open.")};
        // The cut tail moves to the front for the next read; for example have 1,048,578 and end
        // 1,048,576 carry 2 bytes.
        carried = have - end;
        std::memmove(piece.data(), data + end, size_t(carried));
    }
    if (total < size)
        return {LoadResult::Unreadable, QStringLiteral("The file could not be read whole.")};
    if (carried > 0)
        utf8 = false; // the text ends inside a sequence

    DocumentCodec::Encoding encoding = bom ? DocumentCodec::Encoding::Utf8Bom : DocumentCodec::Encoding::Utf8;
    // Text with no break takes the platform's line break.
    EditorControl::LineBreak breakStyle = lineBreak.result(EditorControl::platformLineBreak());
    if (!utf8) {
        QByteArray bytes;
        // Reading up to 1 GB whole can fail to allocate; that is reported like any other file too
        // large to open.
        try {
            if (!file.seek(0))
                return {LoadResult::Unreadable, file.errorString()};
            bytes = file.readAll();
        } catch (const std::bad_alloc &) {
            return {LoadResult::Unreadable, QStringLiteral("The file is too large to open.")};
        }
        if (file.error() != QFileDevice::NoError)
            return {LoadResult::Unreadable, file.errorString()};
        if (bytes.contains('\x1a'))
            return {LoadResult::Binary, QStringLiteral("The file contains binary data.")};
        // decode checks the whole file again, so a file that only failed because its last sequence
        // was cut off becomes EightBit.
        const QByteArray editorBytes = DocumentCodec::decode(bytes, &encoding);
        // The raw copy is freed before the converted text's buffer is made.
        bytes.clear();
        breakStyle = EditorControl::detectLineBreak(editorBytes, EditorControl::platformLineBreak());
        buffer = m_editor->newBuffer(editorBytes.size());
        if (!buffer.append(editorBytes.constData(), editorBytes.size()))
            return {LoadResult::Unreadable, QStringLiteral("The file is too large to open.")};
    }
    file.close();
    // The one step that replaces the shown text; every failure before it leaves the editor as it
    // was.
    if (!m_editor->adoptBuffer(std::move(buffer)))
        return {LoadResult::Unreadable, QStringLiteral("The file is too large to open.")};
    m_editor->setLineBreak(breakStyle);
    m_encoding = encoding;

    // Only New's own template load keeps the current path: a file opened any other way becomes the
    // document, whatever its name, or the next save would write its text over the previous file.
    if (how == Load::AsDocument) {
        setCaption(fileCaption(path));
        setPath(path);
    }
    // Reset last, after any text change the new buffer may have signalled.
    setModified(false);
    return {};
}

Document::SaveResult Document::write(const QString &path, Unrepresentable unrepresentable)
{
    // Never write to a name the user did not choose.
    const QString nameProblem = UnrepresentableNameProblem(path);
    if (!nameProblem.isEmpty())
        return {SaveResult::BadName, nameProblem};
    // A local copy, so a refused or failed write leaves m_encoding unchanged; only a successful
    // write stores the switch to UTF-8.
    DocumentCodec::Encoding encoding = m_encoding;
    QByteArray eightBit;
    QByteArrayView body = m_editor->documentView(); // UTF-8 goes out straight from the editor's buffer
    if (encoding == DocumentCodec::Encoding::EightBit) {
        // When the 8-bit encoding fails and WriteUtf8 is allowed, body stays the editor's own
        // UTF-8 view.
        if (DocumentCodec::encode(m_editor->documentBytes(), encoding, &eightBit)) {
            body = eightBit;
        } else {
            if (unrepresentable == Unrepresentable::Refuse)
                return {SaveResult::NotRepresentable,
                        QStringLiteral("The text holds characters the 8-bit character set cannot store.")};
            encoding = DocumentCodec::Encoding::Utf8;
        }
    }
    // Empty for every encoding but Utf8Bom.
    const QByteArray prefix = DocumentCodec::prefix(encoding);
    QString error;
    if (!WriteFileBytes(path, {QByteArrayView(prefix), body}, &error))
        return {SaveResult::WriteFailed, error};
    m_encoding = encoding;
    return {};
}

void Document::markSaved(const QString &path)
{
    setCaption(fileCaption(path));
    setPath(path);
    setModified(false);
}

void Document::clear(const QString &caption)
{
    // The modified flag is reset last, after the emptied editor's text change.
    m_editor->setDocumentBytes(QByteArray());
    m_editor->setLineBreak(EditorControl::platformLineBreak());
    m_encoding = DocumentCodec::Encoding::Utf8;
    setCaption(caption);
    setPath(QString());
    setModified(false);
}

} // namespace tw
