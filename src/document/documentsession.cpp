/*
 * Runs the File commands on top of Document: each asks what it must through Prompts, calls load or
 * write, and turns their result codes into message boxes. New and Open first run CheckSave so
 * unsaved edits are offered a save. Save and SaveAs write, then mark the document saved, turn Save
 * off and emit fileRecorded for Recent Files. m_saveEnabled is the session's own flag: an edit
 * turns it on through the modifiedChanged connection, and successful document loads and saves turn
 * it off.
 */
#include "documentsession.h"

#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "settings/settings.h"
#include "desktop/screen.h"
#include "desktop/shell.h"
#include "util/filenames.h"
#include "util/utility.h"

#include <QFileInfo>

namespace tw {

DocumentSession::DocumentSession(Document *document, Settings *settings, QObject *parent)
    : QObject(parent), m_document(document), m_settings(settings)
{
    connect(m_document, &Document::modifiedChanged, this, [this](bool modified) {
        // Only an edit marks the document changed; loads and saves end unmodified and say
        // themselves whether Save is offered.
        if (modified)
            setSaveEnabled(true);
        // Mirrors every change of the modified flag, to true and to false.
        emit dirtyChanged(modified);
    });
    connect(m_document, &Document::captionChanged, this, &DocumentSession::captionChanged);
    connect(m_document, &Document::pathChanged, this, &DocumentSession::currentFileChanged);
}

void DocumentSession::setSaveEnabled(bool enabled)
{
    if (m_saveEnabled == enabled)
        return;
    m_saveEnabled = enabled;
    emit saveEnabledChanged(enabled);
}

void DocumentSession::adoptFile(const QString &path)
{
    m_document->setCaption(Document::fileCaption(path));
    m_document->setPath(path);
}

bool DocumentSession::PutFile(const QString &fileName, Load how)
{
    Document::LoadResult result;
    {
        // The wait cursor lives only for the load, so it is gone before any message box appears.
        WaitCursor wait;
        result = m_document->load(fileName, how);
    }
    Prompts *prompts = Prompts::instance();
    switch (result.status) {
    case Document::LoadResult::Loaded:
        // A template load leaves Save as it is; New resets caption, path and changed state after
        // it.
        if (how == Load::AsDocument)
            setSaveEnabled(false);
        return true;
    case Document::LoadResult::BadName:
        prompts->messageBox(QStringLiteral("Could not open '") + fileName + QStringLiteral("'. ") + result.reason,
                            Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Open"));
        return false;
    case Document::LoadResult::Missing:
        prompts->messageBox(QStringLiteral("This file does not exist!"), Prompts::OkOnly);
        return false;
    case Document::LoadResult::TooLarge:
        prompts->messageBox(QStringLiteral("Could not open '") + fileName
                                + QStringLiteral("'. The file is larger than 1 GB."),
                            Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Open"));
        return false;
    case Document::LoadResult::Binary:
    case Document::LoadResult::Unreadable: {
        // A file the system will not read is offered to its own program like a binary one.
        const int answer = prompts->messageBox(
            QStringLiteral("Could not open '") + fileName
                + QStringLiteral("'. This file could contain binary data. Would you like to try opening "
                                 "the file with it's associated program?"),
            Prompts::YesNo | Prompts::Critical, QStringLiteral("Open"));
        if (answer == Prompts::Yes)
            ShellOpen(nullptr, fileName);
        return false;
    }
    }
    return false;
}

// A NotRepresentable result asks once: Yes writes again with the switch to UTF-8 allowed, No
// returns false without further message.
bool DocumentSession::writeDocument(const QString &path, const QString &command)
{
    Prompts *prompts = Prompts::instance();
    Document::SaveResult result = m_document->write(path);
    if (result.status == Document::SaveResult::NotRepresentable) {
        const int answer = prompts->messageBox(
            QStringLiteral("The document holds characters that its 8-bit character set cannot store. "
                           "Save it as UTF-8 instead?"),
            Prompts::YesNo | Prompts::Exclamation, command);
        if (answer != Prompts::Yes)
            return false;
        result = m_document->write(path, Document::Unrepresentable::WriteUtf8);
    }
    switch (result.status) {
    case Document::SaveResult::Saved:
        return true;
    case Document::SaveResult::BadName:
        prompts->messageBox(QStringLiteral("Could not save '") + path + QStringLiteral("'. ") + result.reason,
                            Prompts::OkOnly | Prompts::Critical, command);
        return false;
    case Document::SaveResult::WriteFailed:
        prompts->messageBox(QStringLiteral("Could not save '") + path + QStringLiteral("': ") + result.reason,
                            Prompts::OkOnly | Prompts::Critical, command);
        return false;
    case Document::SaveResult::NotRepresentable:
        return false;
    }
    return false;
}

// True lets the caller go on: nothing to save, the user chose No, or the save succeeded; Cancel or
// a failed save gives false. An unnamed document is saved through SaveAs.
bool DocumentSession::CheckSave()
{
    if (!isDirty())
        return true;
    Prompts *prompts = Prompts::instance();
    if (currentFile().isEmpty()) {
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
    // The callers that go on replace the document, so this save leaves its changed state alone.
    if (answer == Prompts::Yes)
        return writeDocument(currentFile(), QStringLiteral("Save Changes"));
    return answer == Prompts::No;
}

void DocumentSession::New()
{
    if (!CheckSave())
        return;
    const QString newCaption = QStringLiteral("New File") + QLatin1String(kTitleSuffix);
    // With autoTagNew the template's text becomes the new document with no path and no changes, so
    // its first Save goes to Save As; without it the editor is cleared.
    if (m_settings->autoTagNew) {
        if (FileExists(templatePath())) {
            // A failed load has already shown its message; caption, path and changed state are
            // reset either way.
            PutFile(templatePath(), Load::AsTemplateText);
            m_document->setCaption(newCaption);
            m_document->setPath(QString());
            m_document->setModified(false);
        } else {
            Prompts::instance()->messageBox(
                QStringLiteral("Auto Tag file was not found! To create a new one click the 'View/Option' "
                               "menu item and edit the Auto Tag."),
                Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Auto Tag"));
            // With no template the editor keeps its text and caption; only the path is dropped.
            m_document->setPath(QString());
        }
        return;
    }
    m_document->clear(newCaption);
}

// The folder of the last file chosen in a dialog during this run wins over the saved lastDir
// setting.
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
    // Kept even when the load then fails, so the next dialog opens in that file's folder.
    m_lastDialogPath = path;
    if (PutFile(path))
        emit fileRecorded(path);
}

void DocumentSession::Revert()
{
    // No CheckSave here: the question itself is about discarding the changes.
    const int answer = Prompts::instance()->messageBox(QStringLiteral("Re-Load file and lose all changes?"),
                                                       Prompts::YesNo | Prompts::Question,
                                                       QStringLiteral("Revert"));
    if (answer == Prompts::Yes)
        PutFile(currentFile());
}

bool DocumentSession::Save()
{
    const QString path = currentFile();
    // An unnamed document goes to SaveAs, whose dialog may be cancelled.
    if (path.isEmpty())
        return SaveAs();
    if (!writeDocument(path, QStringLiteral("Save")))
        return false;
    m_document->markSaved(path);
    setSaveEnabled(false);
    emit fileRecorded(path);
    return true;
}

bool DocumentSession::SaveAs()
{
    Prompts *prompts = Prompts::instance();
    // The dialog starts from the current path, or from "new html" for an unnamed document.
    const QString preset = currentFile().isEmpty() ? QStringLiteral("new html") : currentFile();
    QString path = prompts->saveFileName(QStringLiteral("Save As"), dialogDirectory(), preset,
                                         QLatin1String(kFileFilter));
    if (path.isEmpty())
        return false;
    m_lastDialogPath = path;
    // For example "page" becomes "page.htm"; a name with any extension, even ".txt", is kept as
    // chosen.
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
    m_document->markSaved(path);
    setSaveEnabled(false);
    emit fileRecorded(path);
    return true;
}

bool DocumentSession::canSaveOrRevert() const
{
    // Deliberately wider than "is the template": any name holding "autotag" (letter case counts)
    // keeps Save and Revert off, as the File menu always did.
    const QString path = currentFile();
    return !path.isEmpty() && !path.contains(QLatin1String("autotag"));
}

} // namespace tw
