/*
 * Builds the manual's viewer: a toolbar over a QTextBrowser, with Contents, Back and Forward wired
 * to the browser's home, backward and forward. The two arrows are enabled only while the browser
 * reports history in that direction. The title follows each page's own title, and Escape closes
 * the window. The contents page is loaded at construction, which makes it the first page of the
 * history that home returns to. showContents goes back to that page and brings the window forward.
 */
#include "helpwindow.h"

#include "helpmanual.h"

#include <QAction>
#include <QKeySequence>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace tw {

HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Tagwright Help"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    // Links to other pages of the manual stay here; a web or mail address goes to the desktop.
    m_browser->setOpenExternalLinks(true);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("helpToolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *contents = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("&Contents"));
    contents->setObjectName(QStringLiteral("helpHome"));
    QAction *back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("&Back"));
    back->setObjectName(QStringLiteral("helpBack"));
    back->setShortcut(QKeySequence::Back);
    QAction *forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("&Forward"));
    forward->setObjectName(QStringLiteral("helpForward"));
    forward->setShortcut(QKeySequence::Forward);
    // Escape has no toolbar button. The action is added to the window itself so that its shortcut
    // works while the window is active.
    QAction *close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(close);
    // Both arrows start disabled because the history is empty. backwardAvailable and
    // forwardAvailable keep them in step after that.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QAction::triggered, m_browser, &QTextBrowser::home);
    connect(back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    connect(close, &QAction::triggered, this, &QWidget::close);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // A page without a title leaves the plain program title.
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Tagwright Help")
                                       : QStringLiteral("Tagwright Help - ") + title);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_browser);
    // Only the starting size in pixels; the window stays resizable.
    resize(640, 560);

    m_browser->setSource(HelpManual::contentsUrl());
}

void HelpWindow::showContents()
{
    // The source is set only when another page is shown, so a window already on the contents page
    // is not reloaded.
    if (m_browser->source() != HelpManual::contentsUrl())
        m_browser->setSource(HelpManual::contentsUrl());
    // show, then raise and activateWindow, so a window that was hidden or behind others comes to
    // the front with the focus.
    show();
    raise();
    activateWindow();
}

} // namespace tw
