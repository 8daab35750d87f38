#pragma once

#include "documentcodec.h"

#include <QObject>
#include <QString>

namespace tw {

class EditorControl;
struct Settings;

// The open document: its file, its encoding, whether it changed, and the commands that load,
// save and replace it. The text itself lives in the editor.
class DocumentSession : public QObject
{
    Q_OBJECT

public:
    static constexpr char kTitleSuffix[] = " - Tagwright *BETA*";
    static constexpr char kFileFilter[] = "Hyper Text Documents|*.htm*|Text Files|*.txt|All Files|*.*";
    // Larger files are refused with a message rather than exhausting memory.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    DocumentSession(EditorControl *rich, Settings *settings, QObject *parent = nullptr);

    QString currentFile() const { return m_currentFile; }
    bool isDirty() const { return m_dirty; }
    bool saveEnabled() const { return m_saveEnabled; }
    QString caption() const { return m_caption; }
    DocumentCodec::Encoding encoding() const { return m_encoding; }
    // The last path chosen in a file dialog during this run, or empty.
    QString lastDialogPath() const { return m_lastDialogPath; }
    static QString templatePath();
    // Writes a small starting template when there is none (first start).
    static bool ensureDefaultTemplate();

    // How a file is loaded: as the open document, or as the text of a new one (New's template
    // load, which keeps the current file and caption as they are).
    enum class Load { AsDocument, AsTemplateText };
    bool PutFile(const QString &fileName, Load how = Load::AsDocument);
    bool CheckSave();
    void New();
    void Open();
    void Revert();
    bool Save();
    bool SaveAs();
    // Whether Save and Revert are offered when the File menu opens.
    bool canSaveOrRevert() const;

    void setCurrentFile(const QString &path);
    // Gives the open document a file without loading it (a new document whose file was made
    // first), with the caption a loaded file gets.
    void adoptFile(const QString &path);
    void setDirty(bool dirty);

signals:
    void captionChanged(const QString &caption);
    void dirtyChanged(bool dirty);
    void saveEnabledChanged(bool enabled);
    void currentFileChanged(const QString &path);
    // A file was opened or saved: it belongs under Recent Files.
    void fileRecorded(const QString &path);

private:
    void onTextChanged();
    void setCaption(const QString &caption);
    void setSaveEnabled(bool enabled);
    void showFileCaption(const QString &path);
    bool writeDocument(const QString &path, const QString &command);
    QString dialogDirectory() const;

    EditorControl *m_rich;
    Settings *m_settings;
    QString m_currentFile;
    bool m_dirty = false;
    bool m_saveEnabled = false;
    QString m_caption = QStringLiteral("Tagwright *BETA*");
    DocumentCodec::Encoding m_encoding = DocumentCodec::Encoding::Utf8;
    QString m_lastDialogPath;
};

} // namespace tw
