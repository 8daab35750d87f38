#pragma once

#include "document.h"

#include <QObject>
#include <QString>

namespace tw {

struct Settings;

// The window's document commands (New, Open, Revert, Save, Save As and the offer to save changes):
// they ask the user, run the document model and tell what went wrong in the program's own words.
class DocumentSession : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kTitleSuffix = Document::kTitleSuffix;
    static constexpr char kFileFilter[] = "Hyper Text Documents|*.htm*|Text Files|*.txt|All Files|*.*";

    DocumentSession(Document *document, Settings *settings, QObject *parent = nullptr);

    Document *document() const { return m_document; }
    QString currentFile() const { return m_document->path(); }
    bool isDirty() const { return m_document->isModified(); }
    bool saveEnabled() const { return m_saveEnabled; }
    QString caption() const { return m_document->caption(); }
    DocumentCodec::Encoding encoding() const { return m_document->encoding(); }
    // The last path chosen in a file dialog during this run, or empty.
    QString lastDialogPath() const { return m_lastDialogPath; }
    static QString templatePath() { return Document::templatePath(); }
    static bool ensureDefaultTemplate() { return Document::ensureDefaultTemplate(); }

    using Load = Document::Load;
    bool PutFile(const QString &fileName, Load how = Load::AsDocument);
    bool CheckSave();
    void New();
    void Open();
    void Revert();
    bool Save();
    bool SaveAs();
    // Whether Save and Revert are offered when the File menu opens.
    bool canSaveOrRevert() const;

    void setCurrentFile(const QString &path) { m_document->setPath(path); }
    // Gives the open document a file without loading it (a new document whose file was made
    // first), with the caption a loaded file gets.
    void adoptFile(const QString &path);
    void setDirty(bool dirty) { m_document->setModified(dirty); }

signals:
    void captionChanged(const QString &caption);
    void dirtyChanged(bool dirty);
    void saveEnabledChanged(bool enabled);
    void currentFileChanged(const QString &path);
    // A file was opened or saved: it belongs under Recent Files.
    void fileRecorded(const QString &path);

private:
    void setSaveEnabled(bool enabled);
    // Writes the document to `path`, asking about a switch to UTF-8 and reporting failures with
    // `command` as the caption. The document's path and changed state are left to the caller.
    bool writeDocument(const QString &path, const QString &command);
    QString dialogDirectory() const;

    Document *m_document;
    Settings *m_settings;
    bool m_saveEnabled = false;
    QString m_lastDialogPath;
};

} // namespace tw
