#include "mainwindow.h"

#include "authoring/authoringcommands.h"
#include "document/documentsession.h"
#include "document/editcommands.h"
#include "document/tagpopup.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "projects/projectview.h"
#include "search/searchcontroller.h"
#include "settings/settingsstore.h"
#include "util/screen.h"
#include "util/utility.h"
#include "windowplacement.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace tw {

namespace {
constexpr int kToolbarHeightPx = 30;
constexpr int kTagToolbarParked = -240; // twips: where the tag toolbar waits while the file toolbar is hidden

// Geometry helpers in twips.
QRect twipsRect(const QWidget *w)
{
    const QRect g = w->geometry();
    return QRect(PixelsToTwipsX(g.x()), PixelsToTwipsY(g.y()), PixelsToTwipsX(g.width()), PixelsToTwipsY(g.height()));
}
void moveTwips(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), qMax(0, TwipsToPixelsX(width)),
                   qMax(0, TwipsToPixelsY(height)));
}
int leftTwips(const QWidget *w) { return PixelsToTwipsX(w->x()); }
void setLeftTwips(QWidget *w, int left) { w->move(TwipsToPixelsX(left), w->y()); }
} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Tagwright"));
    setWindowTitle(QStringLiteral("Tagwright *BETA*"));
    m_ws.window = this;
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_central);

    createEditor();
    createMenus();
    createToolbars();
    createProjectPane();
    createStatusBar();
    connectDocument();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(50);
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::onTimer1);

    m_ws.rich = m_rich;
    m_ws.document = m_doc;
    m_ws.settings = &m_settings;
    m_ws.showStatus = [this](const QString &t) { showStatus(t); };
    m_ws.layout = [this] { layoutParts(); };
    m_ws.deferCommand = [this](const QString &tag) { deferCommand(tag); };
    m_edit = new EditCommands(m_ws, this);
    m_ws.edit = m_edit;
    m_search = new SearchController(m_ws, this);
    Prompts::setParentWindow(this);
    resize(800, 600);
}

MainWindow::~MainWindow() = default;

void MainWindow::createEditor()
{
    m_rich = new EditorControl(m_central);
    m_rich->setObjectName(QStringLiteral("Rich"));
    m_document = new Document(m_rich, this);
    m_doc = new DocumentSession(m_document, &m_settings, this);
}

QAction *MainWindow::addAction(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (menu)
        menu->addAction(a);
    return a;
}

void MainWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    auto menu = [&](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
        return m;
    };

    QMenu *file = menu("mnufile", QStringLiteral("&File"));
    connect(addAction(file, "mnuNew", QStringLiteral("&New"), QKeySequence(QStringLiteral("Ctrl+N"))),
            &QAction::triggered, this, [this] { m_doc->New(); });
    connect(addAction(file, "mnuOpen", QStringLiteral("&Open"), QKeySequence(QStringLiteral("Ctrl+O"))),
            &QAction::triggered, this, [this] { m_doc->Open(); });
    connect(addAction(file, "mnuRevert", QStringLiteral("&Revert")), &QAction::triggered, this,
            [this] { m_doc->Revert(); });
    file->addSeparator();
    connect(addAction(file, "mnuSave", QStringLiteral("&Save"), QKeySequence(QStringLiteral("Ctrl+S"))),
            &QAction::triggered, this, [this] { m_doc->Save(); });
    connect(addAction(file, "mnuSaveAs", QStringLiteral("Save &As")), &QAction::triggered, this,
            [this] { m_doc->SaveAs(); });
    file->addSeparator();
    addAction(file, "mnuProjectBuilder2", QStringLiteral("&Project Builder"))->setEnabled(false);
    addAction(file, "mnuViewInBrowser", QStringLiteral("View in &Browser"), QKeySequence(Qt::Key_F4))->setEnabled(false);
    addAction(file, "mnuReColorText", QStringLiteral("Re-&Color"), QKeySequence(Qt::Key_F5))->setEnabled(false);
    file->addSeparator();
    connect(addAction(file, "mnuExit", QStringLiteral("E&xit")), &QAction::triggered, this, &QWidget::close);
    connect(file, &QMenu::aboutToShow, this, &MainWindow::onFileMenuShown);
    // Ctrl+S keeps working between openings of the menu; Save on a new document asks for a name.
    connect(file, &QMenu::aboutToHide, this, [this] {
        m_ws.action("mnuSave")->setEnabled(true);
        m_ws.action("mnuRevert")->setEnabled(true);
    });

    QMenu *edit = menu("mnuEdit", QStringLiteral("&Edit"));
    // The Edit menu's commands are connected by EditCommands.
    addAction(edit, "mnuUndo", QStringLiteral("&Undo"), QKeySequence(QStringLiteral("Ctrl+Z")));
    edit->addSeparator();
    addAction(edit, "mnuCut", QStringLiteral("Cu&t"), QKeySequence(QStringLiteral("Ctrl+X")));
    addAction(edit, "mnuCopy", QStringLiteral("&Copy"), QKeySequence(QStringLiteral("Ctrl+C")));
    addAction(edit, "mnuPaste", QStringLiteral("&Paste"));
    addAction(edit, "mnuDelete", QStringLiteral("&Delete"));
    edit->addSeparator();
    addAction(edit, "mnuWordWrap", QStringLiteral("&Word Wrap"))->setCheckable(true);
    addAction(edit, "mnuSelectAll", QStringLiteral("Select &All"), QKeySequence(QStringLiteral("Ctrl+A")));
    edit->addSeparator();
    addAction(edit, "mnuFind", QStringLiteral("&Find"), QKeySequence(QStringLiteral("Shift+F3")))->setEnabled(false);
    addAction(edit, "mnuFindNext", QStringLiteral("Find &Next"), QKeySequence(Qt::Key_F3))->setEnabled(false);
    addAction(edit, "mnuReplace", QStringLiteral("&Replace"))->setEnabled(false);
    edit->addSeparator();
    addAction(edit, "mnuGotoLine", QStringLiteral("&Goto Line"), QKeySequence(QStringLiteral("Ctrl+G")));
    edit->addSeparator();
    addAction(edit, "mnuUpperCase", QStringLiteral("&Upper Case"), QKeySequence(QStringLiteral("Ctrl+U")));
    addAction(edit, "mnuLowerCase", QStringLiteral("&Lower Case"), QKeySequence(QStringLiteral("Ctrl+L")));

    QMenu *view = menu("mnuView", QStringLiteral("&View"));
    auto check = [&](const char *name, const QString &caption, void (MainWindow::*slot)()) {
        QAction *a = addAction(view, name, caption);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, this, slot);
    };
    check("mnuToolbar", QStringLiteral("File &Toolbar"), &MainWindow::toggleToolbar);
    check("mnuViewToolbar2", QStringLiteral("Ta&g Toolbar "), &MainWindow::toggleTagToolbar);
    check("mnuStatusBar", QStringLiteral("&Status Bar"), &MainWindow::toggleStatusBar);
    check("mnufilebar", QStringLiteral("&Project View"), &MainWindow::toggleProjectPane);
    view->addSeparator();
    addAction(view, "mnuOptions", QStringLiteral("&Options"))->setEnabled(false);

    QMenu *html = menu("tagLinks", QStringLiteral("&HTML"));
    for (const QString &caption : {QStringLiteral("&Font Faces"), QStringLiteral("Font Colors"),
                                   QStringLiteral("Font Sizes"), QStringLiteral("Font Attributes")})
        html->addMenu(caption)->setEnabled(false);

    QMenu *custom = menu("mnuCustomTags", QStringLiteral("&Custom Tags"));
    addAction(custom, "Custom", QStringLiteral("None"))->setEnabled(false);
    custom->addSeparator();
    addAction(custom, "mnuDefineCustom", QStringLiteral("Define Custom Tags"))->setEnabled(false);

    QMenu *help = menu("mnuHelp", QStringLiteral("&Help"));
    addAction(help, "mnuContents", QStringLiteral("Contents.."), QKeySequence(Qt::Key_F1))->setEnabled(false);
    addAction(help, "mnuSearch4Help", QStringLiteral("Search for Help on..."))->setEnabled(false);
    help->addSeparator();
    addAction(help, "mnuAbout", QStringLiteral("About Tagwright"))->setEnabled(false);
}

void MainWindow::createToolbars()
{
    m_toolbarFrame = new QFrame(m_central);
    m_toolbarFrame->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar1 = new QToolBar(m_toolbarFrame);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setIconSize(QSize(16, 16));
    m_toolbar1->setFloatable(false);
    m_toolbar1->setMovable(false);
    // Compact buttons, so the file toolbar ends before the tag toolbar's usual place.
    m_toolbar1->setStyleSheet(QStringLiteral("QToolButton { padding: 1px; margin: 0px; }"));
    QStyle *st = style();
    auto button = [&](const char *name, QStyle::StandardPixmap icon, const QString &tip, const char *runs) {
        QAction *a = m_toolbar1->addAction(st->standardIcon(icon), tip);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        if (runs) {
            // The button runs the command itself, whatever state the menu item was left in.
            QAction *target = m_ws.action(runs);
            connect(a, &QAction::triggered, target, [target] { emit target->triggered(false); });
        }
        return a;
    };
    button("tbNew", QStyle::SP_FileIcon, QStringLiteral("Create a new html Document"), "mnuNew");
    button("tbOpen", QStyle::SP_DialogOpenButton, QStringLiteral("Open an existing html document"), "mnuOpen");
    QAction *save = button("tbSave", QStyle::SP_DialogSaveButton, QStringLiteral("Save the current file"), "mnuSave");
    save->setEnabled(false);
    connect(m_doc, &DocumentSession::saveEnabledChanged, save, &QAction::setEnabled);
    m_toolbar1->addSeparator();
    button("tbProjectBuilder", QStyle::SP_DirIcon, QStringLiteral("Project Builder"), nullptr)->setEnabled(false);
    button("tbBrowser", QStyle::SP_ComputerIcon, QStringLiteral("Open in your Browser"), nullptr)->setEnabled(false);
    m_toolbar1->addSeparator();
    QAction *cut = button("tbCut", QStyle::SP_DialogDiscardButton, QStringLiteral("Cut selected text to clipboard"), "mnuCut");
    QAction *copy = button("tbCopy", QStyle::SP_FileDialogDetailedView, QStringLiteral("Copy selected Text to Clipboard"), "mnuCopy");
    button("tbPaste", QStyle::SP_DialogApplyButton, QStringLiteral("Paste from clipboard"), "mnuPaste");
    QAction *del = button("tbDelete", QStyle::SP_TrashIcon, QStringLiteral("Delete Selected Text"), "mnuDelete");
    button("tbUndo", QStyle::SP_ArrowBack, QStringLiteral("Undo last edit procedure"), "mnuUndo");
    m_toolbar1->addSeparator();
    button("tbWhatsThis", QStyle::SP_MessageBoxQuestion, QStringLiteral("What this?"), nullptr)->setEnabled(false);
    for (QAction *a : {cut, copy, del})
        a->setEnabled(false);
    connect(m_rich, &QsciScintilla::selectionChanged, this, [this, cut, copy, del] {
        const bool sel = m_rich->hasSelectedText();
        for (QAction *a : {cut, copy, del})
            a->setEnabled(sel);
    });

    m_tagToolbarFrame = new QFrame(m_central);
    m_tagToolbarFrame->setObjectName(QStringLiteral("TagToolbar"));
    m_tagToolbarFrame->setAutoFillBackground(true); // it lies over the file toolbar's row
    m_toolMover = new QWidget(m_tagToolbarFrame);
    m_toolMover->setObjectName(QStringLiteral("ToolMover"));
    m_toolMover->setFixedSize(8, kToolbarHeightPx - 4);
    m_toolMover->move(2, 2);
    m_toolMover->setCursor(Qt::SizeHorCursor);
    m_toolMover->installEventFilter(this);
    m_toolbar2 = new QToolBar(m_tagToolbarFrame);
    m_toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    m_toolbar2->setIconSize(QSize(16, 16));
    m_toolbar2->move(12, 0);
}

void MainWindow::createProjectPane()
{
    m_projectView = new ProjectView(m_ws, m_central);
    m_dirSizer = new QFrame(m_central);
    m_dirSizer->setObjectName(QStringLiteral("DirSizer"));
    m_dirSizer->setFrameShape(QFrame::VLine);
    m_dirSizer->setCursor(Qt::SplitHCursor);
    m_dirSizer->installEventFilter(this);
}

void MainWindow::createStatusBar()
{
    m_status = new QStatusBar(m_central);
    m_status->setObjectName(QStringLiteral("Status"));
    m_status->setSizeGripEnabled(false);
}

void MainWindow::connectDocument()
{
    connect(m_doc, &DocumentSession::captionChanged, this, [this](const QString &caption) {
        // A title's "[*]" is the toolkit's modified mark; doubled, it shows as written.
        setWindowTitle(QString(caption).replace(QLatin1String("[*]"), QLatin1String("[*][*]")));
    });
    connect(m_doc, &DocumentSession::fileRecorded, this, &MainWindow::addRecentFile);
}

void MainWindow::addRecentFile(const QString &path)
{
    m_projectView->AddFileNode(QStringLiteral("import"), path);
}

void MainWindow::showStatus(const QString &text)
{
    m_status->showMessage(text);
}

void MainWindow::ReColor()
{
    if (m_authoring)
        m_authoring->ReColor();
}

QString MainWindow::statusText() const
{
    return m_status->currentMessage();
}

QString MainWindow::windowIniPath() const
{
    return AppPaths::configFile(QStringLiteral("window.ini"));
}

void MainWindow::startUp(const QString &commandLine, const QString &commandLineProblem)
{
    WaitCursor wait(WaitCursor::ArrowWait);
    m_ws.action("mnuPaste")->setText(QStringLiteral("&Paste\tCtrl+V"));
    m_tips = new TagTips(m_ws, this); // loaded hidden
    m_ws.tips = m_tips;
    const bool stored = SettingsStore::LoadSettings(m_settings, AppPaths::dataDir());
    if (!stored)
        Document::ensureDefaultTemplate(); // a first start is not greeted by an error
    EnforceSettings();
    const QString secretNotice = SettingsStore::takeSecretServiceNotice();
    if (!secretNotice.isEmpty())
        showStatus(secretNotice);
    LoadWindowPlacement(this, windowIniPath());
    m_authoring = new AuthoringCommands(m_ws, this);
    m_authoring->LoadMenuFonts();
    m_authoring->LoadMenuTags();
    m_ws.quoteChar = QStringLiteral("\"");
    m_projectView->CreateSpecialFolders();
    m_projectView->LoadProjectView();
    m_projectView->SetPViewFont();
    if (m_settings.wordWrap)
        m_edit->wordWrap(); // switches wrapping on
    chooseFirstDocument(commandLine, commandLineProblem);
    layoutParts();
}

void MainWindow::chooseFirstDocument(const QString &commandLine, const QString &commandLineProblem)
{
    if (!commandLineProblem.isEmpty()) {
        Prompts::instance()->messageBox(commandLineProblem, Prompts::OkOnly | Prompts::Exclamation,
                                        QStringLiteral("Open"));
        return;
    }
    if (!commandLine.trimmed().isEmpty()) {
        // A relative path names a file in the directory the program started in; the document keeps
        // its full path, which Recent Files and the next start rely on.
        const QString path = QDir::current().absoluteFilePath(commandLine);
        if (m_doc->PutFile(path))
            addRecentFile(path);
        return;
    }
    if (m_settings.autoLoad && !m_settings.lastOpenFile.isEmpty()) {
        if (FileExists(m_settings.lastOpenFile)) {
            m_doc->PutFile(m_settings.lastOpenFile);
            return;
        }
        m_doc->setCurrentFile(QString());
        m_doc->setDirty(false);
        m_doc->New();
        return;
    }
    if (m_settings.autoTagNew) {
        m_doc->setCurrentFile(QString());
        m_doc->setDirty(false);
        m_doc->New();
    }
}

void MainWindow::EnforceSettings()
{
    if (m_settings.fontName.isEmpty())
        m_settings = SettingsStore::defaults(AppPaths::dataDir());
    m_settings.window = ReachableWindowSettings(m_settings.window, WindowSettings(), PixelsToTwipsX(ScreenSize().width()));
    QFont f(m_settings.fontName, m_settings.fontSize);
    f.setBold(m_settings.bold);
    f.setItalic(m_settings.italic);
    m_rich->setEditorFont(f);
    m_rich->setBackColor(Settings::colourOf(m_settings.backColor));
    m_toolbarFrame->setVisible(m_settings.window.tVisible);
    m_ws.action("mnuToolbar")->setChecked(m_settings.window.tVisible);
    m_status->setVisible(m_settings.window.sVisible);
    m_ws.action("mnuStatusBar")->setChecked(m_settings.window.sVisible);
    m_projectView->setVisible(m_settings.window.pVisible);
    m_dirSizer->setVisible(m_settings.window.pVisible);
    m_ws.action("mnufilebar")->setChecked(m_settings.window.pVisible);
    m_projectView->resize(TwipsToPixelsX(m_settings.window.pWidth), m_projectView->height());
    m_tagToolbarFrame->setVisible(m_settings.window.t2Visible);
    setLeftTwips(m_tagToolbarFrame, m_settings.window.t2Pos);
    m_ws.action("mnuViewToolbar2")->setChecked(m_settings.window.t2Visible);
}

void MainWindow::layoutParts()
{
    if (isMinimized())
        return;
    const int gap = PixelsToTwipsX(FrameWidth());
    const bool hidden = !isVisible();
    auto shown = [hidden](const QWidget *w) { return hidden || !w->isHidden(); };
    const QRect inner = QRect(0, 0, PixelsToTwipsX(m_central->width()), PixelsToTwipsY(m_central->height()));

    // The toolbar row: the file toolbar at the left, the tag toolbar in the same row.
    m_toolbarFrame->setGeometry(0, 0, m_central->width(), kToolbarHeightPx);
    m_toolbar1->setGeometry(0, 0, m_toolbarFrame->width(), kToolbarHeightPx);
    const int tagWidthPx = 12 + qMax(m_toolbar2->sizeHint().width(), 40);
    m_tagToolbarFrame->setGeometry(m_tagToolbarFrame->x(), 0, tagWidthPx, kToolbarHeightPx);
    m_toolbar2->setGeometry(12, 0, tagWidthPx - 12, kToolbarHeightPx);
    m_tagToolbarFrame->raise();

    const QRect tb = twipsRect(m_toolbarFrame);
    const bool fileBar = shown(m_toolbarFrame);
    const bool tagBar = shown(m_tagToolbarFrame);
    const int top = (fileBar || tagBar) ? tb.top() + tb.height() + gap : 0;
    const int statusH = shown(m_status) ? PixelsToTwipsY(m_status->sizeHint().height()) : 0;
    const int paneW = shown(m_projectView) ? PixelsToTwipsX(m_projectView->width()) : 0;
    const int editH = inner.height() - (statusH + top);

    if (paneW == 0) {
        moveTwips(m_rich, 0, top, inner.width(), editH);
    } else {
        moveTwips(m_projectView, 0, top, paneW, editH);
        const int t = PixelsToTwipsY(m_projectView->y());
        moveTwips(m_dirSizer, paneW, t, gap, editH);
        moveTwips(m_rich, paneW + gap, t - 10, inner.width() - paneW - gap, editH + 25);
    }
    if (shown(m_status))
        moveTwips(m_status, 0, inner.height() - statusH, inner.width(), statusH);

    const bool fileShown = !m_toolbarFrame->isHidden();
    const bool tagShown = !m_tagToolbarFrame->isHidden();
    if (fileShown && leftTwips(m_tagToolbarFrame) == kTagToolbarParked)
        setLeftTwips(m_tagToolbarFrame, m_settings.window.t2Pos);
    else if (!fileShown && tagShown)
        setLeftTwips(m_tagToolbarFrame, kTagToolbarParked);
    // Before the window is first shown its client size is not known yet; pulling the tag toolbar in
    // then would lose its stored place.
    if (!hidden && fileShown && tagShown && leftTwips(m_tagToolbarFrame) > inner.width() - 300)
        setLeftTwips(m_tagToolbarFrame, inner.width() - 300);
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    layoutParts();
}

void MainWindow::toggleToolbar()
{
    QAction *a = m_ws.action("mnuToolbar");
    // The check mark has already flipped: it now says what to show.
    m_toolbarFrame->setVisible(a->isChecked());
    m_settings.window.tVisible = !m_toolbarFrame->isHidden();
    layoutParts();
}

void MainWindow::toggleTagToolbar()
{
    m_tagToolbarFrame->setVisible(m_tagToolbarFrame->isHidden());
    m_ws.action("mnuViewToolbar2")->setChecked(!m_tagToolbarFrame->isHidden());
    m_settings.window.t2Visible = !m_tagToolbarFrame->isHidden();
    layoutParts();
}

void MainWindow::toggleStatusBar()
{
    m_status->setVisible(m_ws.action("mnuStatusBar")->isChecked());
    layoutParts();
}

void MainWindow::toggleProjectPane()
{
    const bool show = m_ws.action("mnufilebar")->isChecked();
    m_projectView->setVisible(show);
    m_dirSizer->setVisible(show);
    layoutParts();
}

void MainWindow::onFileMenuShown()
{
    const bool enable = m_doc->canSaveOrRevert();
    m_ws.action("mnuSave")->setEnabled(enable);
    m_ws.action("mnuRevert")->setEnabled(enable);
}

void MainWindow::deferCommand(const QString &tag)
{
    m_timerTag = tag;
    m_timer1->start();
}

void MainWindow::onTimer1()
{
    const QString tag = m_timerTag;
    m_timerTag.clear();
    Q_UNUSED(tag); // the options dialog and the Project Builder attach here
}

bool MainWindow::shutDown()
{
    if (!m_doc->CheckSave())
        return false;
    if (m_tips)
        m_tips->unload();
    m_settings.lastOpenFile = m_doc->currentFile();
    WindowSettings w;
    w.tVisible = !m_toolbarFrame->isHidden();
    w.t2Visible = !m_tagToolbarFrame->isHidden();
    w.t2Pos = leftTwips(m_tagToolbarFrame);
    if (w.t2Pos == kTagToolbarParked && m_toolbarFrame->isHidden())
        w.t2Pos = m_settings.window.t2Pos; // parked beside a hidden file toolbar; keep the place it returns to
    w.sVisible = !m_status->isHidden();
    w.pVisible = !m_projectView->isHidden();
    w.pWidth = qint16(qBound(0, PixelsToTwipsX(m_projectView->width()), 32767));
    SettingsStore::SaveSettings(m_settings, w, m_doc->lastDialogPath());
    SaveWindowPlacement(this, windowIniPath());
    m_projectView->SaveProjectView();
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        if (!shutDown()) {
            event->ignore(); // the user cancelled: the window stays with its document
            return;
        }
        m_closing = true; // a further close request must not save everything again
    }
    event->accept();
}

// The press, move and release of a mouse button, or null for any other event.
static QMouseEvent *asMouseEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent *>(event);
    default:
        return nullptr;
    }
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_toolMover) {
        if (event->type() == QEvent::Paint) {
            QPainter p(m_toolMover);
            const int w = m_toolMover->width(), h = m_toolMover->height(), m = w / 2;
            const QPalette pal = m_toolMover->palette();
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(1, 1, w - 1, 1);
            p.drawLine(1, 1, 1, h - 1);
            p.setPen(pal.color(QPalette::Dark));
            p.drawLine(w - 1, 1, w - 1, h);
            p.drawLine(1, h - 1, w - 1, h - 1);
            p.drawLine(m, 1, m, h - 1);
            p.setPen(pal.color(QPalette::Light));
            p.drawLine(m + 1, 1, m + 1, h - 1);
            return true;
        }
        QMouseEvent *me = asMouseEvent(event);
        if (!me)
            return QMainWindow::eventFilter(watched, event);
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_draggingGrip = true;
            m_gripX = me->globalPosition().toPoint().x();
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_draggingGrip) {
            const int x = me->globalPosition().toPoint().x();
            const int d = PixelsToTwipsX(x - m_gripX);
            m_gripX = x;
            const int left = leftTwips(m_tagToolbarFrame) + d;
            if (left > 300 && left < PixelsToTwipsX(m_central->width()) - 300)
                setLeftTwips(m_tagToolbarFrame, left);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
            m_draggingGrip = false;
            return true;
        }
    }
    if (watched == m_dirSizer) {
        QMouseEvent *me = asMouseEvent(event);
        if (!me)
            return QMainWindow::eventFilter(watched, event);
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            m_draggingSizer = true;
            return true;
        }
        if (event->type() == QEvent::MouseMove && m_draggingSizer) {
            const int x = m_central->mapFromGlobal(me->globalPosition().toPoint()).x();
            m_projectView->resize(qBound(20, x, m_central->width() - 40), m_projectView->height());
            layoutParts();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            m_draggingSizer = false;
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace tw
