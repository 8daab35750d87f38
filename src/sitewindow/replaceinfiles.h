#pragma once

#include "sitetools/projectreplace.h"

#include <QDialog>
#include <QHash>

#include <atomic>
#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTreeWidget;

namespace tw {

// Find and Replace across the files of a project: every hit listed with its file, line and line
// of text, ticked; Replace All or only the ticked hits; Undo Replace in Files. The searching and
// writing run off the window's thread, with progress and Cancel. A file open in the editor
// changes there, as one undoable step, not on disk.
class ReplaceInFiles : public QDialog
{
    Q_OBJECT

public:
    // How the dialog reaches the editor: the open file's name and text, and a way to give it new text.
    struct Editor
    {
        std::function<QString()> file;
        std::function<QString()> text;
        std::function<void(const QString &text)> replaceText;
    };

    ReplaceInFiles(const QStringList &files, const QString &scope, const Editor &editor, QWidget *parent = nullptr);
    ~ReplaceInFiles() override;

    bool busy() const { return m_thread != nullptr; }

public slots:
    void find();
    void replaceAll();
    void replaceTicked();
    void undoReplace();

signals:
    void openRequested(const QString &file, int line, int column);
    // A search, replace or undo ended and the list says what it did.
    void finished();

private:
    ProjectReplace::Options options() const;
    // What the editor holds now, for the file it holds, taken on the window's thread.
    ProjectReplace::OpenText editorSnapshot() const;
    void run(const std::function<void()> &work, const std::function<void()> &then);
    void showHits();
    void showOutcome(const QString &what, const ProjectReplace::ReplaceResult &result);
    void replace(bool tickedOnly);
    void setBusy(bool busy);

    QStringList m_files;
    Editor m_editor;
    QLineEdit *m_find;
    QLineEdit *m_replace;
    QCheckBox *m_matchCase;
    QCheckBox *m_wholeWord;
    QCheckBox *m_regex;
    QTreeWidget *m_hits;
    QLabel *m_status;
    QProgressBar *m_progress;
    QPushButton *m_findButton, *m_replaceAll, *m_replaceTicked, *m_undo, *m_cancel;
    ProjectReplace::SearchResult m_search;
    ProjectReplace::Options m_searched;
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancelRequested{false};
};

} // namespace tw
