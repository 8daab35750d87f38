#pragma once

#include "publishbatch.h"
#include "publishmemory.h"

#include <QIcon>
#include <QList>
#include <QStandardItemModel>
#include <QWidget>

class QCheckBox;
class QListView;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace tw {

struct Settings;

// The publisher window: lists a Publish folder's files, all selected, and sends the selected ones
// when "Publish" is pressed. Not modal; the transfer runs on its own thread and reports here.
class Publisher : public QWidget
{
    Q_OBJECT

public:
    struct Entry {
        QString path; // empty for a folder entry
        QIcon icon;
    };

    // `settings` is read when "Publish" is pressed and must outlive the window.
    Publisher(const QList<Entry> &entries, const Settings *settings, QWidget *parent = nullptr);
    ~Publisher() override;

    // Whether a batch is running.
    bool busy() const;

public slots:
    void Publish();
    void Cancel();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void LoadFiles(const QList<Entry> &entries);
    // All files selected, or with the box ticked only those changed since they were last sent.
    void selectFiles();
    void batchFinished(int outcome);

    const Settings *m_settings;
    QStandardItemModel m_model;
    QListView *m_list = nullptr;
    QPushButton *m_publish = nullptr;
    QPushButton *m_cancel = nullptr;
    QStatusBar *m_status = nullptr;
    QCheckBox *m_changedOnly = nullptr;
    QProgressBar *m_fileBar = nullptr;
    QProgressBar *m_batchBar = nullptr;
    PublishMemory m_memory;
    PublishBatch m_batch;
    bool m_closing = false;
    int m_selected = 0;
};

// What the project pane calls for "Upload Files" on a Publish folder: with no entries it says how
// to fill the folder and opens nothing (nullptr); otherwise it shows a new publisher window, which
// deletes itself when closed.
Publisher *publishFolder(const QList<Publisher::Entry> &entries, const Settings *settings, QWidget *parent);

// Lets the batch ask its questions with the program's message boxes (on the application's thread).
void askThroughPrompts(PublishBatch &batch);

} // namespace tw
