/*
 * Runs one site check at a time on a worker thread and shows its findings in a docked list. Each
 * public check wraps its job in a Work function and passes it to start(). start() opens a progress
 * dialog, creates the QThread and refuses while a thread is still held. The worker reads m_cancel,
 * which it shares with the window thread, and posts progress and its result back through queued
 * calls. done() then joins and frees the thread, fills the model and shows the dock.
 */
#include "sitetools.h"

#include "sitetools/validate.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QProgressDialog>
#include <QThread>
#include <QTreeView>

namespace tw {

SiteTools::SiteTools(QMainWindow *window) : QObject(window), m_window(window)
{
    m_dock = new QDockWidget(QStringLiteral("Site Check"), window);
    m_dock->setObjectName(QStringLiteral("SiteCheck"));
    m_dock->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    m_list = new QTreeView(m_dock);
    m_list->setObjectName(QStringLiteral("SiteCheckList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAlternatingRowColors(true);
    m_list->setModel(&m_model);
    m_list->header()->setStretchLastSection(true);
    m_dock->setWidget(m_list);
    window->addDockWidget(Qt::BottomDockWidgetArea, m_dock);
    // The dock stays hidden until done() shows it after the first run.
    m_dock->hide();
    connect(m_list, &QTreeView::activated, this, [this](const QModelIndex &index) {
        if (const SiteFinding *f = m_model.finding(index))
            emit openRequested(f->file, f->line, f->column);
    });
}

SiteTools::~SiteTools()
{
    // Raising the flag first lets work that checks it return early, so the wait is shorter.
    m_cancel = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void SiteTools::cancel()
{
    m_cancel = true;
}

bool SiteTools::checkLinks(const LinkCheck::Site &site, const QString &what)
{
    return start(QStringLiteral("Checking the links of %1...").arg(what), QStringLiteral("Links of ") + what,
                 [site](const std::atomic_bool &cancel, const std::function<void(int, int)> &progress) {
                     return LinkCheck::Check(site, &cancel, progress);
                 });
}

bool SiteTools::validate(const QStringList &pages, const QString &what)
{
    return start(QStringLiteral("Validating %1...").arg(what), QStringLiteral("Validation of ") + what,
                 [pages](const std::atomic_bool &cancel, const std::function<void(int, int)> &progress) {
                     QList<SiteFinding> findings;
                     // Cancel is checked before each page, so a cancelled run keeps the findings
                     // of the pages already done; three pages report 0/3, 1/3 and 2/3.
                     for (qsizetype i = 0; i < pages.size() && !cancel; ++i) {
                         progress(int(i), int(pages.size()));
                         findings += Validate::File(pages.at(i));
                     }
                     return findings;
                 });
}

bool SiteTools::validateText(const QString &file, const QString &text)
{
    const QString name = file.isEmpty() ? QStringLiteral("the page") : file;
    return start(QStringLiteral("Validating %1...").arg(name), QStringLiteral("Validation of ") + name,
                 [file, text](const std::atomic_bool &, const std::function<void(int, int)> &) {
                     return Validate::Text(file, text);
                 });
}

bool SiteTools::start(const QString &label, const QString &what, Work work)
{
    // m_thread stays set until done() runs on the window thread, so a request made after the work
    // ends but before done() is still refused.
    if (m_thread)
        return false;
    m_cancel = false;
    // A range of 0 to 0 shows a busy indicator until the first report sets a real maximum.
    m_progress = new QProgressDialog(label, QStringLiteral("Cancel"), 0, 0, m_window);
    m_progress->setObjectName(QStringLiteral("SiteCheckProgress"));
    m_progress->setWindowTitle(QStringLiteral("Site Check"));
    m_progress->setMinimumDuration(300); // quick checks show no dialog
    // With both off, the dialog does not hide or reset itself when a report reaches the maximum;
    // done() removes it instead.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, this, &SiteTools::cancel);
    // The work runs on its own thread; what it reports comes back through the event loop.
    auto progress = [this](int done, int total) {
        // Queued so that the dialog is touched only on the window thread; m_progress is a
        // QPointer, so a report that arrives after the dialog is deleted finds null.
        QMetaObject::invokeMethod(this, [this, done, total] {
            if (m_progress) {
                m_progress->setMaximum(total);
                m_progress->setValue(done);
            }
        }, Qt::QueuedConnection);
    };
    m_thread = QThread::create([this, what, work = std::move(work), progress] {
        const QList<SiteFinding> findings = work(m_cancel, progress);
        // Read after the work returns, so a cancel that came too late to stop the work still marks
        // the title.
        const bool cancelled = m_cancel;
        QMetaObject::invokeMethod(this, [this, what, findings, cancelled] { done(what, findings, cancelled); },
                                  Qt::QueuedConnection);
    });
    m_thread->start();
    return true;
}

void SiteTools::done(const QString &what, const QList<SiteFinding> &findings, bool cancelled)
{
    // The worker posts this call as its last step, so the wait is short, and the thread object is
    // deleted only after its run has ended.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    if (m_progress)
        m_progress->deleteLater();
    int errors = 0, warnings = 0;
    for (const SiteFinding &f : findings) {
        errors += f.severity == SiteFinding::Severity::Error;
        warnings += f.severity == SiteFinding::Severity::Warning;
    }
    m_model.setFindings(findings);
    // Columns before Problem fit their contents, and Problem, the last column, stretches to fill
    // the rest.
    for (int c = 0; c < SiteFindingsModel::Problem; ++c)
        m_list->resizeColumnToContents(c);
    QString title = QStringLiteral("%1: %2 error(s), %3 warning(s)").arg(what).arg(errors).arg(warnings);
    if (cancelled)
        title += QStringLiteral(" (cancelled)");
    m_dock->setWindowTitle(title);
    m_dock->show();
    m_dock->raise();
    emit finished();
}

} // namespace tw
