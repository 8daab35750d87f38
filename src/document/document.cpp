#include "document.h"

#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "util/filenames.h"
#include "util/utility.h"

#include <QFile>
#include <QFileInfo>

#include <new>

namespace tw {

Document::Document(EditorControl *editor, QObject *parent) : QObject(parent), m_editor(editor)
{
    connect(m_editor, &QsciScintilla::textChanged, this, &Document::onTextChanged);
}

QString Document::templatePath()
{
    return AppPaths::templateFile();
}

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
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc &) {
        return {LoadResult::Unreadable, QStringLiteral("The file is too large to open.")};
    }
    if (file.error() != QFileDevice::NoError)
        return {LoadResult::Unreadable, file.errorString()};
    if (bytes.size() < file.size())
        return {LoadResult::Unreadable, QStringLiteral("The file could not be read whole.")};
    file.close();
    if (bytes.contains('\x1a'))
        return {LoadResult::Binary, QStringLiteral("The file contains binary data.")};

    DocumentCodec::Encoding encoding;
    QByteArray editorBytes = DocumentCodec::decode(bytes, &encoding);
    bytes.clear();
    const EditorControl::LineBreak lineBreak =
        EditorControl::detectLineBreak(editorBytes, EditorControl::platformLineBreak());
    m_editor->setDocumentBytes(std::move(editorBytes));
    m_editor->setLineBreak(lineBreak);
    m_encoding = encoding;

    // Only New's own template load keeps the current path: a file opened any other way becomes the
    // document, whatever its name, or the next save would write its text over the previous file.
    if (how == Load::AsDocument) {
        setCaption(fileCaption(path));
        setPath(path);
    }
    setModified(false);
    return {};
}

Document::SaveResult Document::write(const QString &path, Unrepresentable unrepresentable)
{
    // Never write to a name the user did not choose.
    const QString nameProblem = UnrepresentableNameProblem(path);
    if (!nameProblem.isEmpty())
        return {SaveResult::BadName, nameProblem};
    DocumentCodec::Encoding encoding = m_encoding;
    QByteArray eightBit;
    QByteArrayView body = m_editor->documentView(); // UTF-8 goes out straight from the editor's buffer
    if (encoding == DocumentCodec::Encoding::EightBit) {
        if (DocumentCodec::encode(m_editor->documentBytes(), encoding, &eightBit)) {
            body = eightBit;
        } else {
            if (unrepresentable == Unrepresentable::Refuse)
                return {SaveResult::NotRepresentable,
                        QStringLiteral("The text holds characters the 8-bit character set cannot store.")};
            encoding = DocumentCodec::Encoding::Utf8;
        }
    }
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
    m_editor->setDocumentBytes(QByteArray());
    m_editor->setLineBreak(EditorControl::platformLineBreak());
    m_encoding = DocumentCodec::Encoding::Utf8;
    setCaption(caption);
    setPath(QString());
    setModified(false);
}

} // namespace tw
