/*
 * A dialog that searches the files it was given and replaces text in them, listing each hit as a
 * ticked row. Each job (search, replace or undo) goes through run(): the inputs are copied on the
 * window's thread, the ProjectReplace call runs on a worker QThread and writes into a shared_ptr
 * result, and a queued step back on the window's thread shows the outcome. Only one job runs at a
 * time; m_thread is set while a job runs. Each row keeps its index into m_search.hits, so the list
 * and m_search must be cleared together.
 */
#include "replaceinfiles.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace tw {

namespace {
// Column 0 of each row holds the row's index into m_search.hits under this role; every reader
// checks the index against the current hits before using it.
constexpr int kHitRole = Qt::UserRole;

// Auto-default is off so that Enter pressed while another button has focus still triggers the
// default Find button.
QPushButton *button(const QString &caption, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Two empty paths never match, so when the editor holds no file, no file is taken from it;
// non-empty paths are compared as QFileInfo objects, not as strings.
bool sameFile(const QString &a, const QString &b)
{
    return !a.isEmpty() && !b.isEmpty() && QFileInfo(a) == QFileInfo(b);
}
} // namespace

ReplaceInFiles::ReplaceInFiles(const QStringList &files, const QString &scope, const Editor &editor, QWidget *parent)
    : QDialog(parent), m_files(files), m_editor(editor)
{
    setObjectName(QStringLiteral("ReplaceInFiles"));
    setWindowTitle(QStringLiteral("Find and Replace in %1").arg(scope));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("txtFind"));
    m_replace = new QLineEdit(this);
    m_replace->setObjectName(QStringLiteral("txtReplace"));
    m_matchCase = new QCheckBox(QStringLiteral("Match &Case"), this);
    m_matchCase->setObjectName(QStringLiteral("chkMatchCase"));
    m_wholeWord = new QCheckBox(QStringLiteral("&Whole Word"), this);
    m_wholeWord->setObjectName(QStringLiteral("chkWholeWord"));
    m_regex = new QCheckBox(QStringLiteral("Regular E&xpression"), this);
    m_regex->setObjectName(QStringLiteral("chkRegex"));
    m_hits = new QTreeWidget(this);
    m_hits->setObjectName(QStringLiteral("lstHits"));
    m_hits->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Line"), QStringLiteral("Text")});
    m_hits->setRootIsDecorated(false);
    m_hits->setUniformRowHeights(true);
    m_status = new QLabel(QStringLiteral("%1 file(s) to search.").arg(files.size()), this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->hide();
    m_findButton = button(QStringLiteral("&Find"), "cmdFind", this);
    m_findButton->setDefault(true);
    m_replaceAll = button(QStringLiteral("Replace &All"), "cmdReplaceAll", this);
    m_replaceTicked = button(QStringLiteral("Replace &Ticked"), "cmdReplaceTicked", this);
    m_undo = button(QStringLiteral("&Undo Replace in Files"), "cmdUndo", this);
    m_cancel = button(QStringLiteral("Cancel"), "cmdCancel", this);
    m_cancel->setEnabled(false);
    auto *close = button(QStringLiteral("Close"), "cmdClose", this);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Fi&nd what:"), m_find);
    form->addRow(QStringLiteral("Re&place with:"), m_replace);
    auto *checks = new QHBoxLayout;
    for (QCheckBox *c : {m_matchCase, m_wholeWord, m_regex})
        checks->addWidget(c);
    checks->addStretch();
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {m_findButton, m_replaceAll, m_replaceTicked, m_undo})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(checks);
    layout->addWidget(m_hits, 1);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(m_findButton, &QPushButton::clicked, this, &ReplaceInFiles::find);
    connect(m_replaceAll, &QPushButton::clicked, this, &ReplaceInFiles::replaceAll);
    connect(m_replaceTicked, &QPushButton::clicked, this, &ReplaceInFiles::replaceTicked);
    connect(m_undo, &QPushButton::clicked, this, &ReplaceInFiles::undoReplace);
    // Cancel only raises the flag; Search is handed a pointer to it and is the call that reads it.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelRequested = true; });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A stale row cannot open a wrong hit: an index outside m_search.hits is ignored.
    connect(m_hits, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const qsizetype i = item->data(0, kHitRole).toLongLong();
        if (i >= 0 && i < m_search.hits.size()) {
            const ProjectReplace::Hit &hit = m_search.hits.at(i);
            emit openRequested(hit.file, hit.line, hit.column);
        }
    });
    // Starts idle: Replace All and Replace Ticked stay disabled until a search has found hits.
    setBusy(false);
}

// Raises the cancel flag, then waits for the worker, because the worker's lambda uses this object.
ReplaceInFiles::~ReplaceInFiles()
{
    m_cancelRequested = true;
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

ProjectReplace::Options ReplaceInFiles::options() const
{
    ProjectReplace::Options o;
    o.find = m_find->text();
    o.matchCase = m_matchCase->isChecked();
    o.wholeWord = m_wholeWord->isChecked();
    o.regex = m_regex->isChecked();
    return o;
}

ProjectReplace::OpenText ReplaceInFiles::editorSnapshot() const
{
    // Both values are read now, on the window's thread. The closure holds copies, so the worker
    // never calls the editor's functions. It gives the editor's text only for the editor's own
    // file and std::nullopt for every other file.
    const QString file = m_editor.file ? m_editor.file() : QString();
    const QString text = !file.isEmpty() && m_editor.text ? m_editor.text() : QString();
    return [file, text](const QString &f) -> std::optional<QString> {
        if (sameFile(f, file))
            return text;
        return std::nullopt;
    };
}

// Undo is allowed whenever no job runs; both Replace buttons also need hits from the last search.
void ReplaceInFiles::setBusy(bool busy)
{
    m_findButton->setEnabled(!busy);
    m_replaceAll->setEnabled(!busy && !m_search.hits.isEmpty());
    m_replaceTicked->setEnabled(!busy && !m_search.hits.isEmpty());
    m_undo->setEnabled(!busy);
    m_cancel->setEnabled(busy);
    m_progress->setVisible(busy);
}

void ReplaceInFiles::run(const std::function<void()> &work, const std::function<void()> &then)
{
    // A second job while one runs is dropped silently, not queued.
    if (m_thread)
        return;
    m_cancelRequested = false;
    // A 0..0 range shows a busy indicator until the first progress report sets a real range.
    m_progress->setRange(0, 0);
    setBusy(true);
    // The worker runs `work`, then posts the finishing step to this object.
    m_thread = QThread::create([this, work, then] {
        work();
        QMetaObject::invokeMethod(this, [this, then] {
            // The worker is still returning from its lambda, so it is waited for before it is
            // deleted. m_thread is cleared before `then` runs, so busy() is already false there.
            // setBusy runs last so the buttons see the new m_search.
            m_thread->wait();
            delete m_thread;
            m_thread = nullptr;
            then();
            setBusy(false);
            emit finished();
        }, Qt::QueuedConnection);
    });
    m_thread->start();
}

void ReplaceInFiles::find()
{
    // Options, files and the editor snapshot are copied before the worker starts, so the worker
    // reads no widget.
    const ProjectReplace::Options o = options();
    const ProjectReplace::OpenText open = editorSnapshot();
    const QStringList files = m_files;
    auto result = std::make_shared<ProjectReplace::SearchResult>();
    // Called on the worker; each report is queued to the window's thread. For example, (3, 40)
    // shows 3 of 40.
    auto progress = [this](int done, int total) {
        QMetaObject::invokeMethod(this, [this, done, total] {
            m_progress->setRange(0, total);
            m_progress->setValue(done);
        }, Qt::QueuedConnection);
    };
    m_hits->clear();
    m_status->setText(QStringLiteral("Searching %1 file(s)...").arg(files.size()));
    run([=, this] { *result = ProjectReplace::Search(files, o, &m_cancelRequested, progress, open); },
        [=, this] {
            m_search = *result;
            // Keeps the options the hits were found with, so a later replace uses them even if the
            // boxes were changed since.
            m_searched = o;
            showHits();
        });
}

void ReplaceInFiles::showHits()
{
    m_hits->clear();
    m_status->setToolTip(QString());
    // On an error, the message takes the status line and the list stays empty.
    if (!m_search.error.isEmpty()) {
        m_status->setText(m_search.error);
        return;
    }
    QList<QTreeWidgetItem *> items;
    items.reserve(m_search.hits.size());
    for (qsizetype i = 0; i < m_search.hits.size(); ++i) {
        const ProjectReplace::Hit &hit = m_search.hits.at(i);
        auto *item = new QTreeWidgetItem({QDir::toNativeSeparators(hit.file), QString::number(hit.line),
                                          hit.context.trimmed()});
        item->setData(0, kHitRole, qlonglong(i));
        // Every hit starts ticked, so Replace Ticked equals Replace All until rows are unticked.
        item->setCheckState(0, Qt::Checked);
        items.append(item);
    }
    m_hits->addTopLevelItems(items);
    m_hits->resizeColumnToContents(0);
    m_hits->resizeColumnToContents(1);
    QString text = QStringLiteral("%1 hit(s) in %2 file(s).").arg(m_search.hits.size()).arg(m_search.files.size());
    if (!m_search.skipped.isEmpty())
        text += QStringLiteral(" Skipped: %1.").arg(m_search.skipped.size());
    if (m_search.cancelled)
        text += QStringLiteral(" The search was cancelled.");
    m_status->setText(text);
    // The files left out and why, for this search only.
    QStringList skipped;
    for (const ProjectReplace::Skipped &s : std::as_const(m_search.skipped))
        skipped << QDir::toNativeSeparators(s.file) + QStringLiteral(": ") + s.reason;
    m_status->setToolTip(skipped.join(QLatin1Char('\n')));
}

void ReplaceInFiles::replaceAll()
{
    replace(false);
}

void ReplaceInFiles::replaceTicked()
{
    replace(true);
}

void ReplaceInFiles::replace(bool tickedOnly)
{
    QList<ProjectReplace::Hit> hits;
    // Rows are read in list order. Without tickedOnly every row counts; with it, only checked rows
    // do. No rows to use means nothing starts.
    for (int r = 0; r < m_hits->topLevelItemCount(); ++r) {
        QTreeWidgetItem *item = m_hits->topLevelItem(r);
        if (tickedOnly && item->checkState(0) != Qt::Checked)
            continue;
        const qsizetype i = item->data(0, kHitRole).toLongLong();
        if (i >= 0 && i < m_search.hits.size())
            hits.append(m_search.hits.at(i));
    }
    if (hits.isEmpty())
        return;
    const ProjectReplace::SearchResult search = m_search;
    const ProjectReplace::Options o = m_searched;
    // The replacement text is taken at click time, but the find options are those of the search
    // (m_searched).
    const QString replacement = m_replace->text();
    const ProjectReplace::OpenText open = editorSnapshot();
    const QString editorFile = m_editor.file ? m_editor.file() : QString();
    auto result = std::make_shared<ProjectReplace::ReplaceResult>();
    // The worker puts the new text meant for the editor's file here, instead of writing that file;
    // it is applied on the window's thread below.
    auto forEditor = std::make_shared<QList<std::pair<QString, QString>>>();
    run(
        [=] {
            *result = ProjectReplace::Replace(
                search, hits, replacement, o, [editorFile](const QString &f) { return sameFile(f, editorFile); },
                [forEditor](const QString &f, const QString &text) { forEditor->append({f, text}); }, open);
        },
        [=, this] {
            // The open page takes its new text as one undoable change.
            for (const auto &[file, text] : std::as_const(*forEditor))
                if (m_editor.replaceText && sameFile(file, m_editor.file ? m_editor.file() : QString()))
                    m_editor.replaceText(text);
            // What was found no longer stands.
            m_search = ProjectReplace::SearchResult();
            m_hits->clear();
            showOutcome(QStringLiteral("Replaced"), *result);
        });
}

void ReplaceInFiles::undoReplace()
{
    auto result = std::make_shared<ProjectReplace::ReplaceResult>();
    // Undo reports through the same outcome line and also drops the current hits.
    run([=] { *result = ProjectReplace::UndoLast(); },
        [=, this] {
            m_search = ProjectReplace::SearchResult();
            m_hits->clear();
            showOutcome(QStringLiteral("Put back"), *result);
        });
}

void ReplaceInFiles::showOutcome(const QString &what, const ProjectReplace::ReplaceResult &result)
{
    // Files written on disk and files sent to the editor are counted together. For example, 3
    // changed plus 1 for the editor gives "Replaced in 4 file(s), the open page in the editor."
    QString text = QStringLiteral("%1 in %2 file(s)").arg(what).arg(result.changed.size() + result.toEditor.size());
    if (!result.toEditor.isEmpty())
        text += QStringLiteral(", the open page in the editor");
    text += QLatin1Char('.');
    // Skipped files get one line each here, unlike after a search, where only their count is shown
    // and the reasons go into the tooltip.
    if (!result.skipped.isEmpty()) {
        text += QStringLiteral(" Skipped:");
        for (const ProjectReplace::Skipped &s : result.skipped)
            text += QStringLiteral("\n%1: %2").arg(QDir::toNativeSeparators(s.file), s.reason);
    }
    m_status->setText(text);
}

} // namespace tw
