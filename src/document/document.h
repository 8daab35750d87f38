#pragma once

#include "documentcodec.h"

#include <QObject>
#include <QString>

namespace tw {

class EditorControl;

// The open document as a model: its file, encoding, caption and changed state, loaded into and
// saved from the editor's buffer. Reports every failure with its reason and never asks anything;
// the window's document commands decide what to tell the user.
class Document : public QObject
{
    Q_OBJECT

public:
    static constexpr char kTitleSuffix[] = " - Tagwright *BETA*";
    // Larger files are refused rather than exhausting memory.
    static constexpr qint64 kMaxFileSize = qint64(1) << 30;

    struct LoadResult {
        enum Status {
            Loaded,
            BadName,    // the path names no file this program can reach by that name; reason says why
            Missing,    // no such file, or not a regular file
            TooLarge,   // larger than kMaxFileSize
            Binary,     // holds the end-of-file control character 0x1A
            Unreadable, // the system refused the read; reason is its message
        };
        Status status = Loaded;
        QString reason;
        bool ok() const { return status == Loaded; }
    };

    struct SaveResult {
        enum Status {
            Saved,
            BadName,          // the path names no file this program can write by that name
            NotRepresentable, // an 8-bit document holds characters its table cannot store
            WriteFailed,      // the old file is kept; reason is the system's message
        };
        Status status = Saved;
        QString reason;
        bool ok() const { return status == Saved; }
    };

    // How a file is loaded: as the open document, or as the text of a new one (the template's
    // text, which keeps the path and caption as they are).
    enum class Load { AsDocument, AsTemplateText };
    // What to do when an 8-bit document holds characters its table cannot store.
    enum class Unrepresentable { Refuse, WriteUtf8 };

    explicit Document(EditorControl *editor, QObject *parent = nullptr);

    EditorControl *editor() const { return m_editor; }
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }
    QString caption() const { return m_caption; }
    DocumentCodec::Encoding encoding() const { return m_encoding; }

    void setPath(const QString &path);
    void setModified(bool modified);
    void setCaption(const QString &caption);
    // The caption of a document named `path`.
    static QString fileCaption(const QString &path);

    // Replaces the editor's text by the file's. On failure nothing changes. A load leaves the
    // document unmodified; loaded AsDocument it also takes the file's path and caption.
    LoadResult load(const QString &path, Load how = Load::AsDocument);
    // Writes the text to `path` in the document's encoding (UTF-8 from then on when `unrepresentable`
    // allows the switch). The path and the changed state stay as they are: see markSaved.
    SaveResult write(const QString &path, Unrepresentable unrepresentable = Unrepresentable::Refuse);
    // After a save under `path`: the document is that file, unmodified.
    void markSaved(const QString &path);
    // An empty new document (no path, UTF-8, the platform's line break, unmodified).
    void clear(const QString &caption);

    static QString templatePath();
    // Writes a small starting template when there is none (first start).
    static bool ensureDefaultTemplate();

signals:
    void pathChanged(const QString &path);
    void modifiedChanged(bool modified);
    void captionChanged(const QString &caption);

private:
    void onTextChanged();

    EditorControl *m_editor;
    QString m_path;
    bool m_modified = false;
    QString m_caption = QStringLiteral("Tagwright *BETA*");
    DocumentCodec::Encoding m_encoding = DocumentCodec::Encoding::Utf8;
};

} // namespace tw
