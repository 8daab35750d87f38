/*
 * Provides the publisher window, and the bridge that lets a PublishBatch ask its questions through
 * the program's message boxes. The window loads the publish memory, hooks up askThroughPrompts,
 * builds the list, progress bars and status bar, and connects the batch's signals to them. Publish
 * builds a PublishJob from the selected rows and starts the batch; batchFinished re-enables the
 * controls and uses the outcome to close, stay quiet or report a summary. The Publish button's
 * enabled state is the busy flag shared by Publish, Cancel, closeEvent and batchFinished.
 */
#include "publisher.h"

#include "publishcommand.h"

#include "platform/apppaths.h"
#include "platform/prompts.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace tw {

namespace {

// Runs `ask` on the application's thread and waits for its answer; the batch runs on its own.
template<typename Ask>
auto onApplicationThread(Ask ask) -> decltype(ask())
{
    // With no application object, or when already on its thread, `ask` runs directly. Otherwise it
    // is queued to the application object, and the calling thread blocks until the answer is set.
    // The application thread must therefore keep handling events while a batch runs; closeEvent
    // runs its own loop for this reason.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return ask();
    // The answer type must be default-constructible; the default stands until the queued call
    // fills it in.
    decltype(ask()) answer{};
    QMetaObject::invokeMethod(app, [&] { answer = ask(); }, Qt::BlockingQueuedConnection);
    return answer;
}

bool askYes(const QString &text, int style, const QString &caption)
{
    // Only Yes gives true; No, or any other way out of the box, gives false.
    return onApplicationThread([&] { return Prompts::instance()->messageBox(text, style, caption) == Prompts::Yes; });
}

} // namespace

void askThroughPrompts(PublishBatch &batch)
{
    batch.confirmCreate = [](const QString &text) {
        // The Critical style and caption show this as a failed change of directory; only Yes lets
        // the batch go on with creating it.
        return askYes(text, Prompts::YesNo + Prompts::Critical, QStringLiteral("CWD Failed!"));
    };
    // Trusting a key or a certificate must be a deliberate choice: Enter answers No.
    batch.confirmHostKey = [](const QString &host, const QString &keyType, const QString &fingerprint) {
        return askYes(PublishBatch::hostKeyQuestion(host, keyType, fingerprint),
                      Prompts::YesNo + Prompts::Exclamation + Prompts::DefaultButton2, PublishBatch::hostKeyCaption());
    };
    batch.confirmCertificate = [](const QString &host, const QString &subject, const QString &fingerprint) {
        return askYes(PublishBatch::certificateQuestion(host, subject, fingerprint),
                      Prompts::YesNo + Prompts::Exclamation + Prompts::DefaultButton2,
                      PublishBatch::certificateCaption());
    };
    batch.confirmOverwrite = [](const QString &name) {
        return onApplicationThread([&] {
            // Button 1, Skip, is the default. Index 0 maps to Overwrite and 2 to SkipAll; any
            // other value, including 1, maps to Skip.
            const int choice = Prompts::instance()->choice(
                PublishBatch::changedOnServerText(name),
                {QStringLiteral("Overwrite"), QStringLiteral("Skip"), QStringLiteral("Skip All")}, 1,
                QStringLiteral("Changed on the Server"));
            return choice == 0 ? PublishBatch::Overwrite::Overwrite
                               : choice == 2 ? PublishBatch::Overwrite::SkipAll : PublishBatch::Overwrite::Skip;
        });
    };
}

Publisher *publishFolder(const QList<Publisher::Entry> &entries, const Settings *settings, QWidget *parent)
{
    // An empty folder opens no window and only explains how to fill it.
    if (entries.isEmpty()) {
        Prompts::instance()->messageBox(
            QStringLiteral("Drag the files that you want to upload into the publish folder.. The project builder "
                           "provides the fastest method for adding files."),
            Prompts::Information, QStringLiteral("Publisher"));
        return nullptr;
    }
    auto *window = new Publisher(entries, settings, parent);
    // The window deletes itself on close, so callers must not keep the returned pointer past that.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

Publisher::Publisher(const QList<Entry> &entries, const Settings *settings, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_settings(settings)
    , m_memory(AppPaths::dataFile(QString::fromLatin1(PublishMemory::kFileName)))
{
    // The memory is loaded before the batch gets it and before LoadFiles, because selectFiles
    // reads it.
    m_memory.load();
    m_batch.setMemory(&m_memory);
    askThroughPrompts(m_batch);
    setObjectName(QStringLiteral("publisher"));
    setWindowTitle(QStringLiteral("Publisher.."));

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("lPub"));
    m_list->setModel(&m_model);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The pane's pictures are small; icons of other files would otherwise come larger and rows uneven.
    m_list->setIconSize(QSize(16, 16));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *label = new QLabel(QStringLiteral("Use the control and shift keys to select the files that you want to "
                                            "upload and press \"Publish\""),
                             this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setWordWrap(true);

    m_publish = new QPushButton(QStringLiteral("Publish"), this);
    m_publish->setObjectName(QStringLiteral("Command1"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command3"));
    connect(m_publish, &QPushButton::clicked, this, &Publisher::Publish);
    connect(m_cancel, &QPushButton::clicked, this, &Publisher::Cancel);

    m_changedOnly = new QCheckBox(QStringLiteral("Only files changed since the last publish"), this);
    m_changedOnly->setObjectName(QStringLiteral("chkChanged"));
    // Toggling the box rebuilds the selection from scratch, discarding any manual choice.
    connect(m_changedOnly, &QCheckBox::toggled, this, &Publisher::selectFiles);

    m_fileBar = new QProgressBar(this);
    m_fileBar->setObjectName(QStringLiteral("fileProgress"));
    m_fileBar->setFormat(QStringLiteral("%p% of this file"));
    m_batchBar = new QProgressBar(this);
    m_batchBar->setObjectName(QStringLiteral("batchProgress"));
    m_batchBar->setFormat(QStringLiteral("%v of %m files"));

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setSizeGripEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label, 1);
    buttons->addWidget(m_publish);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_changedOnly);
    layout->addLayout(buttons);
    layout->addWidget(m_fileBar);
    layout->addWidget(m_batchBar);
    layout->addWidget(m_status);
    resize(480, 360);

    // Each handler has a receiver in this window's thread, so emissions from the batch's thread
    // are queued onto the GUI thread.
    connect(&m_batch, &PublishBatch::statusChanged, m_status, [this](const QString &t) { m_status->showMessage(t); });
    connect(&m_batch, &PublishBatch::fileProgress, this, [this](qint64 sent, qint64 total) {
        // Progress in KiB keeps large files inside the bar's int range.
        m_fileBar->setRange(0, int(qMax<qint64>(total / 1024, 1)));
        m_fileBar->setValue(int(qMin(sent, total) / 1024));
    });
    connect(&m_batch, &PublishBatch::batchProgress, this, [this](int done, int total) {
        // A total of 0 would make the range 0..0, which QProgressBar draws as a busy indicator, so
        // the maximum is at least 1.
        m_batchBar->setRange(0, qMax(total, 1));
        m_batchBar->setValue(done);
    });
    connect(&m_batch, &PublishBatch::connectFailed, this, [](const QString &message) {
        Prompts::instance()->messageBox(message, Prompts::Information, QStringLiteral("Publish"));
    });
    connect(&m_batch, &PublishBatch::finished, this, &Publisher::batchFinished);

    LoadFiles(entries);
}

Publisher::~Publisher()
{
    // m_batch is declared after m_memory, so it is destroyed first and never outlives the memory
    // it writes to.
    m_batch.cancel();
}

bool Publisher::busy() const
{
    // Publish is disabled exactly while a batch runs, from Publish() until batchFinished.
    return !m_publish->isEnabled();
}

void Publisher::LoadFiles(const QList<Entry> &entries)
{
    for (const Entry &e : entries) {
        auto *item = new QStandardItem(e.icon, e.path);
        // The path is kept in UserRole as well as the display text; selectFiles and Publish read
        // it from there.
        item->setData(e.path, Qt::UserRole);
        m_model.appendRow(item);
    }
    // This is called at the end of the constructor, once m_changedOnly and the list exist, since
    // selectFiles uses both.
    selectFiles();
}

void Publisher::selectFiles()
{
    QItemSelectionModel *selection = m_list->selectionModel();
    selection->clearSelection();
    const bool changedOnly = m_changedOnly->isChecked();
    const QString target = PublishMemory::target(serverFromSettings(*m_settings), m_settings->alternateDirectory);
    for (int row = 0; row < m_model.rowCount(); ++row) {
        const QString path = m_model.item(row)->data(Qt::UserRole).toString();
        if (!changedOnly || m_memory.changed(target, path))
            selection->select(m_model.index(row, 0), QItemSelectionModel::Select);
    }
}

void Publisher::Publish()
{
    if (busy())
        return;
    m_publish->setEnabled(false);
    // Disabling the box stops a reselection while a run is underway.
    m_changedOnly->setEnabled(false);
    PublishJob job;
    job.server = serverFromSettings(*m_settings);
    job.remoteDirectory = m_settings->alternateDirectory;
    job.connections = m_settings->simultaneousUploads;
    // Selected items, first to last in list order.
    for (int row = 0; row < m_model.rowCount(); ++row)
        if (m_list->selectionModel()->isSelected(m_model.index(row, 0)))
            job.files << m_model.item(row)->data(Qt::UserRole).toString();
    m_fileBar->setValue(0);
    m_batchBar->setValue(0);
    // The count is taken now because the selection can still change while the batch runs.
    m_selected = int(job.files.size());
    // start returns at once; the result comes back through finished to batchFinished.
    m_batch.start(job);
}

void Publisher::Cancel()
{
    // While running, Cancel only asks the batch to stop, and the window stays open for
    // batchFinished. When idle, Cancel closes the window.
    if (busy()) {
        m_status->showMessage(QStringLiteral("Quitting.... "));
        m_batch.cancel();
        return;
    }
    close();
}

void Publisher::closeEvent(QCloseEvent *event)
{
    // A running batch is cancelled and waited for (a cancel answers within a moment), so that a
    // close, and the program's exit with it, always completes. Its questions are answered meanwhile.
    if (busy()) {
        // Tells batchFinished to skip closing the window or showing boxes while it is already
        // being closed.
        m_closing = true;
        m_batch.cancel();
        QEventLoop loop;
        // The isRunning check matters: if the batch has already stopped, finished will not come
        // again and exec would never return. Excluding user input still lets the queued questions
        // from onApplicationThread be answered.
        connect(&m_batch, &PublishBatch::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        if (m_batch.isRunning())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_batch.wait();
        // Delivers the finished call already queued to this window, so batchFinished runs with
        // m_closing set before the window is deleted.
        QCoreApplication::sendPostedEvents(this);
    }
    QWidget::closeEvent(event);
}

void Publisher::batchFinished(int outcome)
{
    // No file is on its way any more: the bar would go on showing the last one's part, "0%" after
    // a file that failed.
    m_fileBar->reset();
    // The controls are re-enabled even when closing, so busy() reads false for the close that
    // follows.
    m_publish->setEnabled(true);
    m_changedOnly->setEnabled(true);
    if (m_closing)
        return;
    switch (outcome) {
    case PublishBatch::ConnectFailed:
        // The connectFailed handler above shows such messages in a box; here the window only
        // closes.
        close();
        return;
    case PublishBatch::Declined:
        // The directory was not made: the window stays so the settings can be changed.
        if (!m_batch.connectError().isEmpty())
            Prompts::instance()->messageBox(m_batch.connectError(), Prompts::Exclamation, QStringLiteral("Publish"));
        return;
    default:
        break;
    }
    if (outcome == PublishBatch::Completed && m_batch.failedCount() == 0 && m_batch.changedOnServer().isEmpty()) {
        Prompts::instance()->messageBox(QStringLiteral("File Transfer completed!"), Prompts::Exclamation,
                                        QStringLiteral("Publish"));
        close();
        return;
    }
    // Nothing was sent and nothing failed, so there is nothing to summarise.
    if (outcome == PublishBatch::Cancelled && m_batch.sentCount() == 0 && m_batch.failedCount() == 0)
        return; // cancelled before anything was tried: Publish may be pressed again
    // What failed stays in view: the window stays open with the record.
    const QString text = m_batch.summary(m_selected);
    m_status->showMessage(QStringLiteral("%1 of %2 files were sent.").arg(m_batch.sentCount()).arg(m_selected));
    Prompts::instance()->messageBox(text, Prompts::Exclamation, QStringLiteral("Publish"));
}

} // namespace tw
