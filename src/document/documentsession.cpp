#include "documentsession.h"

#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "settings/settings.h"
#include "desktop/screen.h"
#include "desktop/shell.h"
#include "util/filenames.h"
#include "util/utility.h"

#include <QFileInfo>

namespace tw {

DocumentSession::DocumentSession(EditorControl *rich, Settings *settings, QObject *parent)
    : QObject(parent), m_rich(rich), m_settings(settings)
{
    connect(m_rich, &QsciScintilla::textChanged, this, &DocumentSession::onTextChanged);
}

QString DocumentSession::templatePath()
{
    return AppPaths::dataFile(QStringLiteral("autotag.tws"));
}

bool DocumentSession::ensureDefaultTemplate()
{
    const QString path = templatePath();
    if (QFileInfo::exists(path))
        return true;
    static const char kTemplate[] =
        "<HTML>\r\n<HEAD>\r\n<TITLE></TITLE>\r\n</HEAD>\r\n<BODY>\r\n\r\n</BODY>\r\n</HTML>\r\n";
    return WriteFileBytes(path, QByteArray(kTemplate));
}

void DocumentSession::onTextChanged()
{
    if (m_dirty)
        return;
    setSaveEnabled(true);
    setDirty(true);
}

void DocumentSession::setDirty(bool dirty)
{
    if (m_dirty == dirty)
        return;
    m_dirty = dirty;
    emit dirtyChanged(dirty);
}

void DocumentSession::setSaveEnabled(bool enabled)
{
    if (m_saveEnabled == enabled)
        return;
    m_saveEnabled = enabled;
    emit saveEnabledChanged(enabled);
}

void DocumentSession::setCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

void DocumentSession::setCurrentFile(const QString &path)
{
    if (m_currentFile == path)
        return;
    m_currentFile = path;
    emit currentFileChanged(path);
}

void DocumentSession::adoptFile(const QString &path)
{
    showFileCaption(path);
    setCurrentFile(path);
}

void DocumentSession::showFileCaption(const QString &path)
{
    setCaption(FileNameOf(path) + QLatin1String(kTitleSuffix));
}

bool DocumentSession::PutFile(const QString &fileName, Load how)
{
    Prompts *prompts = Prompts::instance();
    const QString nameProblem = UnrepresentableNameProblem(fileName);
    if (!nameProblem.isEmpty()) {
        prompts->messageBox(QStringLiteral("Could not open '") + fileName + QStringLiteral("'. ") + nameProblem,
                            Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Open"));
        return false;
    }
    if (!FileExists(fileName)) {
        prompts->messageBox(QStringLiteral("This file does not exist!"), Prompts::OkOnly);
        return false;
    }
    WaitCursor wait;
    QByteArray bytes;
    bool binary = false;
    if (FileLength(fileName) > kMaxFileSize) {
        wait.restore();
        prompts->messageBox(QStringLiteral("Could not open '") + fileName
                                + QStringLiteral("'. The file is larger than 1 GB."),
                            Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Open"));
        return false;
    }
    if (!ReadTextFile(fileName, &bytes)) {
        binary = true;
    }
    if (binary) {
        wait.restore();
        const int answer = prompts->messageBox(
            QStringLiteral("Could not open '") + fileName
                + QStringLiteral("'. This file could contain binary data. Would you like to try opening "
                                 "the file with it's associated program?"),
            Prompts::YesNo | Prompts::Critical, QStringLiteral("Open"));
        if (answer == Prompts::Yes)
            ShellOpen(nullptr, fileName);
        return false;
    }

    DocumentCodec::Encoding encoding;
    const QByteArray editorBytes = DocumentCodec::decode(bytes, &encoding);
    bytes.clear();
    m_rich->setDocumentBytes(QByteArray());
    m_rich->setDocumentBytes(editorBytes);
    m_rich->setLineBreak(EditorControl::detectLineBreak(editorBytes, EditorControl::platformLineBreak()));
    m_encoding = encoding;

    // Only New's own template load keeps the current file: a file opened any other way becomes the
    // document, whatever its name, or the next Save would write its text over the previous file.
    if (how == Load::AsDocument) {
        showFileCaption(fileName);
        setCurrentFile(fileName);
        setSaveEnabled(false);
    }
    setDirty(false);
    return true;
}

bool DocumentSession::writeDocument(const QString &path, const QString &command)
{
    Prompts *prompts = Prompts::instance();
    // Never write to a name the user did not choose.
    const QString nameProblem = UnrepresentableNameProblem(path);
    if (!nameProblem.isEmpty()) {
        prompts->messageBox(QStringLiteral("Could not save '") + path + QStringLiteral("'. ") + nameProblem,
                            Prompts::OkOnly | Prompts::Critical, command);
        return false;
    }
    DocumentCodec::Encoding encoding = m_encoding;
    QByteArray prefix = DocumentCodec::prefix(encoding);
    QByteArray eightBit;
    QByteArrayView body = m_rich->documentView(); // UTF-8 goes out straight from the editor's buffer
    if (encoding == DocumentCodec::Encoding::EightBit) {
        if (!DocumentCodec::encode(m_rich->documentBytes(), encoding, &eightBit)) {
            const int answer = prompts->messageBox(
                QStringLiteral("The document holds characters that its 8-bit character set cannot store. "
                               "Save it as UTF-8 instead?"),
                Prompts::YesNo | Prompts::Exclamation, command);
            if (answer != Prompts::Yes)
                return false;
            encoding = DocumentCodec::Encoding::Utf8;
        } else {
            body = eightBit;
        }
    }
    QString error;
    if (!WriteFileBytes(path, {QByteArrayView(prefix), body}, &error)) {
        prompts->messageBox(QStringLiteral("Could not save '") + path + QStringLiteral("': ") + error,
                            Prompts::OkOnly | Prompts::Critical, command);
        return false;
    }
    m_encoding = encoding;
    return true;
}

bool DocumentSession::CheckSave()
{
    if (!m_dirty)
        return true;
    Prompts *prompts = Prompts::instance();
    if (m_currentFile.isEmpty()) {
        const int answer = prompts->messageBox(QStringLiteral("This file has not been saved.. Save changes now?"),
                                               Prompts::YesNoCancel | Prompts::Question,
                                               QStringLiteral("Save File?"));
        if (answer == Prompts::Yes)
            return SaveAs();
        return answer == Prompts::No;
    }
    const int answer = prompts->messageBox(QStringLiteral("Save changes to file?"),
                                           Prompts::YesNoCancel | Prompts::Question,
                                           QStringLiteral("Save Changes"));
    if (answer == Prompts::Yes)
        return writeDocument(m_currentFile, QStringLiteral("Save Changes"));
    return answer == Prompts::No;
}

void DocumentSession::New()
{
    if (!CheckSave())
        return;
    const QString newCaption = QStringLiteral("New File") + QLatin1String(kTitleSuffix);
    if (m_settings->autoTagNew) {
        if (FileExists(templatePath())) {
            PutFile(templatePath(), Load::AsTemplateText);
            setCaption(newCaption);
            setCurrentFile(QString());
            setDirty(false);
        } else {
            Prompts::instance()->messageBox(
                QStringLiteral("Auto Tag file was not found! To create a new one click the 'View/Option' "
                               "menu item and edit the Auto Tag."),
                Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Auto Tag"));
            setCurrentFile(QString());
        }
        return;
    }
    m_rich->setDocumentBytes(QByteArray());
    m_rich->setLineBreak(EditorControl::platformLineBreak());
    m_encoding = DocumentCodec::Encoding::Utf8;
    setCaption(newCaption);
    setCurrentFile(QString());
    setDirty(false);
}

QString DocumentSession::dialogDirectory() const
{
    if (!m_lastDialogPath.isEmpty())
        return DirectoryOf(m_lastDialogPath);
    return m_settings->lastDir;
}

void DocumentSession::Open()
{
    if (!CheckSave())
        return;
    const QString path = Prompts::instance()->openFileName(QStringLiteral("Open"), dialogDirectory(),
                                                           QLatin1String(kFileFilter));
    if (path.isEmpty())
        return;
    m_lastDialogPath = path;
    if (PutFile(path))
        emit fileRecorded(path);
}

void DocumentSession::Revert()
{
    const int answer = Prompts::instance()->messageBox(QStringLiteral("Re-Load file and lose all changes?"),
                                                       Prompts::YesNo | Prompts::Question,
                                                       QStringLiteral("Revert"));
    if (answer == Prompts::Yes)
        PutFile(m_currentFile);
}

bool DocumentSession::Save()
{
    if (m_currentFile.isEmpty())
        return SaveAs();
    if (!writeDocument(m_currentFile, QStringLiteral("Save")))
        return false;
    showFileCaption(m_currentFile);
    setSaveEnabled(false);
    setDirty(false);
    emit fileRecorded(m_currentFile);
    return true;
}

bool DocumentSession::SaveAs()
{
    Prompts *prompts = Prompts::instance();
    const QString preset = m_currentFile.isEmpty() ? QStringLiteral("new html") : m_currentFile;
    QString path = prompts->saveFileName(QStringLiteral("Save As"), dialogDirectory(), preset,
                                         QLatin1String(kFileFilter));
    if (path.isEmpty())
        return false;
    m_lastDialogPath = path;
    if (ExtensionOf(path).isEmpty()) {
        path += QStringLiteral(".htm");
        // The dialog confirmed the name it was given, not the one with ".htm" added.
        if (QFileInfo::exists(path)
            && prompts->messageBox(QStringLiteral("'") + FileNameOf(path)
                                       + QStringLiteral("' already exists. Do you want to replace it?"),
                                   Prompts::YesNo | Prompts::Exclamation, QStringLiteral("Save As"))
                   != Prompts::Yes)
            return false;
    }
    if (!writeDocument(path, QStringLiteral("Save As")))
        return false;
    showFileCaption(path);
    setCurrentFile(path);
    emit fileRecorded(path);
    setSaveEnabled(false);
    setDirty(false);
    return true;
}

bool DocumentSession::canSaveOrRevert() const
{
    return !m_currentFile.isEmpty() && !m_currentFile.contains(QLatin1String("autotag"));
}

} // namespace tw
