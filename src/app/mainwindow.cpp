#include "mainwindow.h"

#include "authoring/authoringcommands.h"
#include "authoring/colourcoder.h"
#include "builders/buildercommands.h"
#include "document/documentsession.h"
#include "document/editcommands.h"
#include "document/tagpopup.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "preview/livepreview.h"
#include "prefs/propsheet.h"
#include "projects/projectview.h"
#include "sitecommand/projectsite.h"
#include "sitewindow/replaceinfiles.h"
#include "sitewindow/sitetools.h"
#include "sitetools/validate.h"
#include "publish/publisher.h"
#include "search/searchcontroller.h"
#include "settings/registry.h"
#include "settings/settingsstore.h"
#include "desktop/browser.h"
#include "desktop/screen.h"
#include "desktop/shell.h"
#include "help/helpwindow.h"
#include "help/statushints.h"
#include "help/whatsthis.h"
#include "util/utility.h"
#include "windowparts/aboutbox.h"
#include "windowparts/browserpreview.h"
#include "windowparts/toolbaricons.h"
#include "windowplacement.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>

#include <memory>
#include <utility>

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
    m_central = new QWidget(this);
    m_central->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_central);

    createEditor();
    createActions();
    createMenus();
    createToolbars();
    createProjectPane();
    createLivePreview();
    createStatusBar();
    createCommands();
    connectDocument();
    createHelp();
    connectProjectBuilder();
    createSiteTools();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    m_timer1->setInterval(50);
    connect(m_timer1, &QTimer::timeout, this, &MainWindow::runDeferred);

    Prompts::setParentWindow(this);
    resize(800, 600);
    updateActions();
}

MainWindow::~MainWindow() = default;

void MainWindow::createEditor()
{
    m_rich = new EditorControl(m_central);
    m_rich->setObjectName(QStringLiteral("Rich"));
    m_document = new Document(m_rich, this);
    m_doc = new DocumentSession(m_document, &m_settings, this);
}

void MainWindow::createActions()
{
    MainActions &a = m_actions;
    // One row per action: its handle, object name, caption, shortcut, toolbar icon (a theme name)
    // and tip.
    constexpr const char *kNoIcon = nullptr;
    const struct Row
    {
        QAction **handle;
        const char *name;
        const char *caption;
        const char *shortcut;
        const char *icon;
    } rows[] = {
        {&a.newDocument, "mnuNew", "&New", "Ctrl+N", kNoIcon},
        {&a.open, "mnuOpen", "&Open", "Ctrl+O", kNoIcon},
        {&a.revert, "mnuRevert", "&Revert", nullptr, kNoIcon},
        {&a.save, "mnuSave", "&Save", "Ctrl+S", kNoIcon},
        {&a.saveAs, "mnuSaveAs", "Save &As", nullptr, kNoIcon},
        {&a.projectBuilder, "mnuProjectBuilder2", "&Project Builder", nullptr, kNoIcon},
        {&a.viewInBrowser, "mnuViewInBrowser", "View in &Browser", "F4", kNoIcon},
        {&a.validatePage, "mnuValidatePage", "&Validate Page", nullptr, kNoIcon},
        {&a.tidyPage, "mnuTidyPage", "&Tidy Page", nullptr, kNoIcon},
        {&a.reColor, "mnuReColorText", "Re-&Color", "F5", kNoIcon},
        {&a.exit, "mnuExit", "E&xit", nullptr, kNoIcon},

        {&a.edit.undo, "mnuUndo", "&Undo", "Ctrl+Z", kNoIcon},
        {&a.edit.cut, "mnuCut", "Cu&t", "Ctrl+X", kNoIcon},
        {&a.edit.copy, "mnuCopy", "&Copy", "Ctrl+C", kNoIcon},
        // Ctrl+V is the editor's key (EditCommands), shown in the caption at start-up.
        {&a.edit.paste, "mnuPaste", "&Paste", nullptr, kNoIcon},
        {&a.edit.deleteSelection, "mnuDelete", "&Delete", nullptr, kNoIcon},
        {&a.edit.wordWrap, "mnuWordWrap", "&Word Wrap", nullptr, kNoIcon},
        {&a.edit.selectAll, "mnuSelectAll", "Select &All", "Ctrl+A", kNoIcon},
        {&a.search.find, "mnuFind", "&Find", "Shift+F3", kNoIcon},
        {&a.search.findNext, "mnuFindNext", "Find &Next", "F3", kNoIcon},
        {&a.search.replace, "mnuReplace", "&Replace", nullptr, kNoIcon},
        {&a.edit.gotoLine, "mnuGotoLine", "&Goto Line", "Ctrl+G", kNoIcon},
        {&a.edit.upperCase, "mnuUpperCase", "&Upper Case", "Ctrl+U", kNoIcon},
        {&a.edit.lowerCase, "mnuLowerCase", "&Lower Case", "Ctrl+L", kNoIcon},

        {&a.fileToolbar, "mnuToolbar", "File &Toolbar", nullptr, kNoIcon},
        {&a.tagToolbar, "mnuViewToolbar2", "Ta&g Toolbar ", nullptr, kNoIcon},
        {&a.statusBar, "mnuStatusBar", "&Status Bar", nullptr, kNoIcon},
        {&a.projectPane, "mnufilebar", "&Project View", nullptr, kNoIcon},
        {&a.livePreview, "mnuLivePreview", "&Live Preview", "F12", kNoIcon},
        {&a.options, "mnuOptions", "&Options", nullptr, kNoIcon},

        {&a.defineCustomTags, "mnuDefineCustom", "Define Custom Tags", nullptr, kNoIcon},
        {&a.helpContents, "mnuContents", "Contents..", "F1", kNoIcon},
        {&a.helpSearch, "mnuSearch4Help", "Search for Help on...", nullptr, kNoIcon},
        {&a.about, "mnuAbout", "About Tagwright", nullptr, kNoIcon},

        // The file toolbar's buttons; the caption is the button's tip.
        {&a.newButton, "tbNew", "Create a new html Document", nullptr, "document-new"},
        {&a.openButton, "tbOpen", "Open an existing html document", nullptr, "document-open"},
        {&a.saveButton, "tbSave", "Save the current file", nullptr, "document-save"},
        {&a.projectBuilderButton, "tbProjectBuilder", "Project Builder", nullptr, "folder"},
        {&a.browserButton, "tbBrowser", "Open in your Browser", nullptr, "web-browser"},
        {&a.previewButton, "tbLivePreview", "Show the page beside its source as you type", nullptr, "view-split-left-right"},
        {&a.cutButton, "tbCut", "Cut selected text to clipboard", nullptr, "edit-cut"},
        {&a.copyButton, "tbCopy", "Copy selected Text to Clipboard", nullptr, "edit-copy"},
        {&a.pasteButton, "tbPaste", "Paste from clipboard", nullptr, "edit-paste"},
        {&a.deleteButton, "tbDelete", "Delete Selected Text", nullptr, "edit-delete"},
        {&a.undoButton, "tbUndo", "Undo last edit procedure", nullptr, "edit-undo"},
        {&a.whatsThisButton, "tbWhatsThis", "What this?", nullptr, "help-contextual"},
    };
    for (const Row &row : rows) {
        auto *action = new QAction(QString::fromUtf8(row.caption), this);
        action->setObjectName(QLatin1String(row.name));
        if (row.shortcut)
            action->setShortcut(QKeySequence(QString::fromLatin1(row.shortcut)));
        if (row.icon) {
            action->setIcon(ThemeIcon(QLatin1String(row.icon)));
            action->setToolTip(action->text());
        }
        *row.handle = action;
    }
    for (QAction *check : {a.fileToolbar, a.tagToolbar, a.statusBar, a.projectPane}) {
        check->setCheckable(true);
        check->setChecked(true);
    }
    for (QAction *check : {a.livePreview, a.previewButton}) {
        check->setCheckable(true);
        connect(check, &QAction::triggered, this, &MainWindow::toggleLivePreview);
    }

    connect(a.newDocument, &QAction::triggered, this, [this] { m_doc->New(); });
    connect(a.open, &QAction::triggered, this, [this] { m_doc->Open(); });
    connect(a.revert, &QAction::triggered, this, [this] { m_doc->Revert(); });
    connect(a.save, &QAction::triggered, this, [this] { m_doc->Save(); });
    connect(a.saveAs, &QAction::triggered, this, [this] { m_doc->SaveAs(); });
    connect(a.exit, &QAction::triggered, this, &QWidget::close);
    connect(a.fileToolbar, &QAction::triggered, this, &MainWindow::toggleToolbar);
    connect(a.tagToolbar, &QAction::triggered, this, &MainWindow::toggleTagToolbar);
    connect(a.statusBar, &QAction::triggered, this, &MainWindow::toggleStatusBar);
    connect(a.projectPane, &QAction::triggered, this, &MainWindow::toggleProjectPane);
    connect(a.options, &QAction::triggered, this, [this] {
        m_optionsPage = PropSheet::General;
        if (m_tips && m_tips->isShown())
            m_tips->hide();
        showOptions();
        layoutParts();
    });
    connect(a.defineCustomTags, &QAction::triggered, this, [this] {
        m_optionsPage = PropSheet::CustomTags;
        showOptions();
    });
    // The file toolbar's buttons run the same commands as the menu items (the editing ones are
    // connected with the editing commands).
    connect(a.newButton, &QAction::triggered, this, [this] { m_doc->New(); });
    connect(a.openButton, &QAction::triggered, this, [this] { m_doc->Open(); });
    connect(a.saveButton, &QAction::triggered, this, [this] { m_doc->Save(); });
    for (QAction *browser : {a.viewInBrowser, a.browserButton})
        connect(browser, &QAction::triggered, this, [this] { ViewInBrowser(m_doc); });
    connect(a.about, &QAction::triggered, this, [this] {
        AboutBox box(AboutInfo::load(), this);
        box.exec();
    });

    // Save is offered in the menu only for a named file, but Ctrl+S saves whatever the document
    // (a new one asks for a name): while the item is disabled its key lives on here.
    m_saveKey = new QShortcut(a.save->shortcut(), this);
    m_saveKey->setObjectName(QStringLiteral("saveKey"));
    connect(m_saveKey, &QShortcut::activated, this, [this] { m_doc->Save(); });
}

QMenu *MainWindow::addMenu(const char *name, const QString &caption)
{
    QMenu *m = menuBar()->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
    // Every state is current already; this catches what changed without a signal (the editor's
    // undo history after a load).
    connect(m, &QMenu::aboutToShow, this, &MainWindow::updateActions);
    return m;
}

void MainWindow::createMenus()
{
    const MainActions &a = m_actions;
    auto place = [](QMenu *menu, std::initializer_list<QAction *> items) {
        for (QAction *item : items) {
            if (item)
                menu->addAction(item);
            else
                menu->addSeparator();
        }
    };
    m_fileMenu = addMenu("mnufile", QStringLiteral("&File"));
    place(m_fileMenu, {a.newDocument, a.open, a.revert, nullptr, a.save, a.saveAs, nullptr, a.projectBuilder,
                       a.viewInBrowser, a.validatePage, a.tidyPage, a.reColor, nullptr, a.exit});
    m_editMenu = addMenu("mnuEdit", QStringLiteral("&Edit"));
    place(m_editMenu, {a.edit.undo, nullptr, a.edit.cut, a.edit.copy, a.edit.paste, a.edit.deleteSelection, nullptr,
                       a.edit.wordWrap, a.edit.selectAll, nullptr, a.search.find, a.search.findNext, a.search.replace,
                       nullptr, a.edit.gotoLine, nullptr, a.edit.upperCase, a.edit.lowerCase});
    m_viewMenu = addMenu("mnuView", QStringLiteral("&View"));
    place(m_viewMenu, {a.fileToolbar, a.tagToolbar, a.statusBar, a.projectPane, a.livePreview, nullptr, a.options});
    // Filled by the authoring commands.
    m_htmlMenu = addMenu("tagLinks", QStringLiteral("&HTML"));
    m_customTagsMenu = addMenu("mnuCustomTags", QStringLiteral("&Custom Tags"));
    m_customTagsMenu->addSeparator()->setObjectName(QStringLiteral("mnuB15"));
    m_customTagsMenu->addAction(a.defineCustomTags);
    m_helpMenu = addMenu("mnuHelp", QStringLiteral("&Help"));
    place(m_helpMenu, {a.helpContents, a.helpSearch, nullptr, a.about});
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
    const MainActions &a = m_actions;
    for (QAction *button : std::initializer_list<QAction *>{a.newButton, a.openButton, a.saveButton, nullptr, a.projectBuilderButton, a.browserButton, a.previewButton,
                            nullptr, a.cutButton, a.copyButton, a.pasteButton, a.deleteButton, a.undoButton, nullptr,
                            a.whatsThisButton}) {
        if (button)
            m_toolbar1->addAction(button);
        else
            m_toolbar1->addSeparator();
    }
    // The mouse on the file toolbar, on a button or between them, closes the tag popup.
    m_toolbar1->installEventFilter(this);
    for (QAction *button : m_toolbar1->actions()) {
        if (QWidget *widget = m_toolbar1->widgetForAction(button))
            widget->installEventFilter(this);
    }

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
    m_projectView = new ProjectView(m_doc, &m_settings, m_central);
    connect(m_projectView, &ProjectView::statusChanged, this, &MainWindow::showStatus);
    connect(m_projectView, &ProjectView::optionsDeferred, this, [this](int page) {
        m_optionsPage = page;
        deferOptions();
    });
    connect(m_projectView, &ProjectView::uploadRequested, this, &MainWindow::uploadAfterLinkCheck);
    connect(m_projectView, &ProjectView::optionsRequested, this, [this](int page) {
        m_optionsPage = page;
        showOptions();
        layoutParts();
    });
    m_dirSizer = new QFrame(m_central);
    m_dirSizer->setObjectName(QStringLiteral("DirSizer"));
    m_dirSizer->setFrameShape(QFrame::VLine);
    m_dirSizer->setCursor(Qt::SplitHCursor);
    m_dirSizer->installEventFilter(this);
}

void MainWindow::createCommands()
{
    m_edit = new EditCommands(m_rich, &m_settings, m_actions.edit, m_editMenu, this, this);
    const MainActions &a = m_actions;
    connect(a.cutButton, &QAction::triggered, m_edit, &EditCommands::cut);
    connect(a.copyButton, &QAction::triggered, m_edit, &EditCommands::copy);
    connect(a.pasteButton, &QAction::triggered, m_edit, &EditCommands::paste);
    connect(a.deleteButton, &QAction::triggered, m_edit, &EditCommands::deleteSelection);
    connect(a.undoButton, &QAction::triggered, m_edit, &EditCommands::undo);
    connect(m_projectView, &ProjectView::fileInsertRequested, m_edit, &EditCommands::insertFile);
    connect(m_edit, &EditCommands::aboutToShowPopup, this, &MainWindow::updateActions);
    m_search = new SearchController(m_rich, m_actions.search, this, this);
    connect(m_search, &SearchController::lastSearchChanged, this, &MainWindow::updateActions);
    m_coder = new ColourCoder(m_rich, m_doc, this);
    connect(m_coder, &ColourCoder::statusChanged, this, &MainWindow::showStatus);
    AuthoringPlaces places;
    places.htmlMenu = m_htmlMenu;
    places.customTagsMenu = m_customTagsMenu;
    places.tagToolbar = m_toolbar2;
    places.reColor = m_actions.reColor;
    m_authoring = new AuthoringCommands(m_rich, m_coder, places, this, this);
    connect(m_authoring, &AuthoringCommands::tagToolbarPressed, this, [this] {
        // A click on the tag toolbar itself (between or beside its buttons) closes the tag popup.
        if (m_tips && m_tips->isShown())
            m_tips->hide();
    });
    BuilderCommands::Places builders;
    builders.rich = m_rich;
    builders.session = m_doc;
    builders.projects = m_projectView;
    builders.window = this;
    builders.beforeOpening = [this] {
        if (m_tips)
            m_tips->hide();
    };
    m_builders = new BuilderCommands(builders, m_authoring->builders(), this);
    createEditPopup();
}

void MainWindow::createEditPopup()
{
    // The main menus' own submenus, not copies: one set of items, states and commands. Deleting
    // the popup leaves them, as their menu bar owns them.
    m_editPopup = new QMenu(this);
    m_editPopup->setObjectName(QStringLiteral("editPopup"));
    // The menu bar's own items: the HTML menu's "Custom Tags" entry has become that menu's
    // menuAction(), but the popup shows the menu bar's caption.
    const QList<QAction *> titles = menuBar()->actions();
    for (QMenu *shared : {m_editMenu, m_htmlMenu, m_customTagsMenu}) {
        const auto title = std::find_if(titles.begin(), titles.end(), [shared](QAction *t) { return t->menu() == shared; });
        m_editPopup->addAction(title != titles.end() ? *title : shared->menuAction());
    }
    m_edit->setEditPopup(m_editPopup);
}

void MainWindow::updateActions()
{
    const MainActions &a = m_actions;
    // Save and Revert in the menu need a named file that is not the template; the Save button
    // follows unsaved changes.
    const bool named = m_doc->canSaveOrRevert();
    a.save->setEnabled(named);
    a.revert->setEnabled(named);
    m_saveKey->setEnabled(!named);
    a.saveButton->setEnabled(m_doc->saveEnabled());

    const bool selected = m_rich->selLength() > 0;
    for (QAction *item : {a.edit.cut, a.edit.copy, a.edit.deleteSelection, a.edit.upperCase, a.edit.lowerCase,
                          a.cutButton, a.copyButton, a.deleteButton})
        item->setEnabled(selected);
    a.edit.undo->setEnabled(m_rich->isUndoAvailable());
    a.search.findNext->setEnabled(m_search->canFindNext());
    // There is no search in the help, only its contents.
    a.helpSearch->setEnabled(false);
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
    for (auto changed : {&DocumentSession::saveEnabledChanged, &DocumentSession::dirtyChanged})
        connect(m_doc, changed, this, &MainWindow::updateActions);
    connect(m_doc, &DocumentSession::currentFileChanged, this, &MainWindow::updateActions);
    connect(m_rich, &QsciScintilla::selectionChanged, this, &MainWindow::updateActions);
    connect(m_rich, &QsciScintilla::textChanged, this, &MainWindow::updateActions);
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
    // The steps run in this order because each needs what the one before set up.
    WaitCursor wait(WaitCursor::ArrowWait);
    m_actions.edit.paste->setText(QStringLiteral("&Paste\tCtrl+V"));
    // The tag popup exists before anything can move the caret, and stays hidden until asked for.
    m_tips = new TagTips(m_rich, &m_settings, this, this);
    // What a run killed while writing its settings left behind goes first.
    RemoveRegistryLeftovers();
    // Settings before anything that shows them: fonts, colours, which parts are visible.
    const bool stored = SettingsStore::LoadSettings(m_settings, AppPaths::dataDir());
    if (!stored)
        Document::ensureDefaultTemplate(); // a first start is not greeted by an error
    // Bars and panes stored off a smaller screen come back where they can be reached.
    m_settings.window = ReachableWindowSettings(m_settings.window, WindowSettings(), PixelsToTwipsX(ScreenSize().width()));
    m_projectView->resize(TwipsToPixelsX(m_settings.window.pWidth), m_projectView->height());
    m_previewWidth = TwipsToPixelsX(m_settings.window.previewWidth);
    setLeftTwips(m_tagToolbarFrame, m_settings.window.t2Pos);
    applySettings();
    const QString secretNotice = SettingsStore::takeSecretServiceNotice();
    if (!secretNotice.isEmpty())
        showStatus(secretNotice);
    // The placement after the settings, so that a stored window size wins over their defaults.
    LoadWindowPlacement(this, windowIniPath());
    m_authoring->LoadMenuFonts();
    m_authoring->LoadMenuTags();
    m_quoteChar = QStringLiteral("\"");
    m_authoring->setQuoteChar(m_quoteChar);
    m_builders->setQuoteChar(m_quoteChar);
    // The special folders first: the stored projects are placed under them.
    m_projectView->CreateSpecialFolders();
    m_projectView->LoadProjectView();
    m_projectView->SetPViewFont();
    // Wrapping went on with the settings; its margin is measured again once the window is shown
    // with its real size (the editor has no real width before), see measureStartUpWrap.
    m_wrapToMeasure = m_settings.wordWrap;
    // The first document last: opening it adds to Recent Files, which must exist by now.
    chooseFirstDocument(commandLine, commandLineProblem);
    layoutParts();
    updateActions();
    // Last, as the menus made during start-up report their highlighted items too.
    m_hints->attachAll(this);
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

void MainWindow::applySettings()
{
    QFont f(m_settings.fontName, m_settings.fontSize);
    f.setBold(m_settings.bold);
    f.setItalic(m_settings.italic);
    m_rich->setEditorFont(f);
    m_rich->setBackColor(Settings::colourOf(m_settings.backColor));
    if (m_actions.edit.wordWrap->isChecked() != m_settings.wordWrap)
        m_edit->wordWrap();
    const WindowSettings &w = m_settings.window;
    m_toolbarFrame->setVisible(w.tVisible);
    m_actions.fileToolbar->setChecked(w.tVisible);
    m_tagToolbarFrame->setVisible(w.t2Visible);
    m_actions.tagToolbar->setChecked(w.t2Visible);
    m_status->setVisible(w.sVisible);
    m_actions.statusBar->setChecked(w.sVisible);
    m_projectView->setVisible(w.pVisible);
    m_dirSizer->setVisible(w.pVisible);
    m_actions.projectPane->setChecked(w.pVisible);
    toggleLivePreview(w.previewVisible);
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

    // The live preview takes the right of the editor's room, its sizer between them.
    const int previewW = shown(m_preview) ? qMin(PixelsToTwipsX(m_previewWidth), inner.width() / 2) : 0;
    const int editW = inner.width() - (previewW ? previewW + gap : 0);
    if (paneW == 0) {
        moveTwips(m_rich, 0, top, editW, editH);
    } else {
        moveTwips(m_projectView, 0, top, paneW, editH);
        const int t = PixelsToTwipsY(m_projectView->y());
        moveTwips(m_dirSizer, paneW, t, gap, editH);
        moveTwips(m_rich, paneW + gap, t - 10, editW - paneW - gap, editH + 25);
    }
    if (previewW) {
        moveTwips(m_previewSizer, editW, top, gap, editH);
        moveTwips(m_preview, editW + gap, top, previewW, editH);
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
    measureStartUpWrap();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    measureStartUpWrap();
}

void MainWindow::measureStartUpWrap()
{
    // Once, when the window is first shown: later resizes keep the margin, as the command does.
    if (!m_wrapToMeasure || !isVisible() || isMinimized())
        return;
    m_wrapToMeasure = false;
    layoutParts();
    m_edit->measureWordWrap();
}

void MainWindow::toggleToolbar()
{
    // The check mark has already flipped: it now says what to show.
    m_toolbarFrame->setVisible(m_actions.fileToolbar->isChecked());
    m_settings.window.tVisible = !m_toolbarFrame->isHidden();
    layoutParts();
}

void MainWindow::toggleTagToolbar()
{
    m_tagToolbarFrame->setVisible(m_tagToolbarFrame->isHidden());
    m_actions.tagToolbar->setChecked(!m_tagToolbarFrame->isHidden());
    m_settings.window.t2Visible = !m_tagToolbarFrame->isHidden();
    layoutParts();
}

void MainWindow::toggleStatusBar()
{
    m_status->setVisible(m_actions.statusBar->isChecked());
    m_settings.window.sVisible = m_actions.statusBar->isChecked(); // the options dialog shows it
    layoutParts();
}

void MainWindow::toggleProjectPane()
{
    const bool show = m_actions.projectPane->isChecked();
    m_projectView->setVisible(show);
    m_dirSizer->setVisible(show);
    m_settings.window.pVisible = show; // the options dialog shows it
    layoutParts();
}

void MainWindow::toggleLivePreview(bool show)
{
    // The pane's engine starts the first time it is shown, not before.
    m_preview->setVisible(show);
    m_previewSizer->setVisible(show);
    m_actions.livePreview->setChecked(show);
    m_actions.previewButton->setChecked(show);
    m_settings.window.previewVisible = show;
    layoutParts();
}

void MainWindow::createLivePreview()
{
    // An untitled page is shown as a page of the data folder, whose pictures it can use.
    m_preview = new LivePreview(m_rich, [this] {
        const QString file = m_doc->currentFile();
        return file.isEmpty() ? AppPaths::dataFile(QStringLiteral("untitled.htm")) : file;
    }, m_central);
    m_preview->setObjectName(QStringLiteral("LivePreview"));
    m_preview->hide();
    m_previewSizer = new QFrame(m_central);
    m_previewSizer->setObjectName(QStringLiteral("PreviewSizer"));
    m_previewSizer->setFrameShape(QFrame::VLine);
    m_previewSizer->setCursor(Qt::SplitHCursor);
    m_previewSizer->installEventFilter(this);
    m_previewSizer->hide();
    connect(m_doc, &DocumentSession::currentFileChanged, m_preview, &LivePreview::pageChanged);
    connect(m_preview, &LivePreview::pageLinkActivated, this, &MainWindow::openPreviewLink);
    connect(m_preview, &LivePreview::addressActivated, this, [this](const QUrl &address) {
        QString reason;
        if (OpenAddressInBrowser(address, &reason) != BrowserStart::Started)
            showStatus(reason);
    });
    // The page shown is the one in the editor, named or not.
    connect(m_preview, &LivePreview::sourceLineClicked, this, [this](int line) { placeCaret(line + 1, 1); });
}

void MainWindow::openPreviewLink(const QString &path)
{
    const QFileInfo target(path);
    if (!target.isFile()) {
        showStatus(QStringLiteral("The link's page was not found: ") + QDir::toNativeSeparators(path));
        return;
    }
    // Pages open here; pictures and other files in the desktop's program for them.
    static const QStringList pages = {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("shtml"),
                                      QStringLiteral("xhtml"), QStringLiteral("php"), QStringLiteral("asp"),
                                      QStringLiteral("css"), QStringLiteral("js"), QStringLiteral("txt")};
    if (pages.contains(target.suffix().toLower()))
        openAt(target.absoluteFilePath(), 0, 0);
    else
        ShellOpen(this, target.absoluteFilePath());
}

void MainWindow::deferOptions()
{
    m_deferred = &MainWindow::showOptionsOverThePopup;
    m_timer1->start();
}

void MainWindow::runDeferred()
{
    if (auto command = std::exchange(m_deferred, nullptr))
        (this->*command)();
}

void MainWindow::showOptionsOverThePopup()
{
    if (m_tips)
        m_tips->hide();
    showOptions(); // on the page its opener chose
    if (m_tips)
        m_tips->hide();
    layoutParts();
}

void MainWindow::createSiteTools()
{
    m_siteTools = new SiteTools(this);
    connect(m_siteTools, &SiteTools::openRequested, this, &MainWindow::openAt);
    // The popup's checks take the whole project the folder belongs to.
    auto project = [this]() -> const ProjectNode * {
        ProjectNode *node = m_projectView->currentNode();
        return node ? node->topAncestor() : nullptr;
    };
    connect(m_projectView->popups().checkLinks, &QAction::triggered, this, [this, project] {
        if (const ProjectNode *p = project())
            m_siteTools->checkLinks(SiteOfProject(p), p->text);
    });
    connect(m_projectView->popups().validateProject, &QAction::triggered, this, [this, project] {
        if (const ProjectNode *p = project())
            m_siteTools->validate(PagesOf(SiteOfProject(p).files), p->text);
    });
    connect(m_projectView->popups().replaceInProject, &QAction::triggered, this, [this, project] {
        if (const ProjectNode *p = project())
            showReplaceInFiles(SiteOfProject(p).files, p->text);
    });
    connect(m_projectView->popups().replaceInPublish, &QAction::triggered, this, [this, project] {
        if (const ProjectNode *p = project())
            showReplaceInFiles(SiteOfProject(p).publishFiles, p->text + QStringLiteral(" (Publish)"));
    });
    connect(m_actions.tidyPage, &QAction::triggered, this, &MainWindow::tidyPage);
    connect(m_actions.validatePage, &QAction::triggered, this, [this] {
        m_siteTools->validateText(m_doc->currentFile(), QString::fromUtf8(m_rich->documentBytes()));
    });
}

void MainWindow::tidyPage()
{
    QString error;
    const QString tidied = Validate::Tidied(QString::fromUtf8(m_rich->documentBytes()), &error);
    if (tidied.isEmpty()) {
        Prompts::instance()->messageBox(error.isEmpty() ? QStringLiteral("The page could not be tidied.") : error,
                                        Prompts::OkOnly | Prompts::Exclamation, QStringLiteral("Tidy Page"));
        return;
    }
    // One change the user can undo.
    m_rich->replaceAllText(tidied);
}

void MainWindow::showReplaceInFiles(const QStringList &files, const QString &scope)
{
    ReplaceInFiles::Editor editor;
    editor.file = [this] { return m_doc->currentFile(); };
    editor.text = [this] { return QString::fromUtf8(m_rich->documentBytes()); };
    editor.replaceText = [this](const QString &text) { m_rich->replaceAllText(text); };
    auto *dialog = new ReplaceInFiles(files, scope, editor, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ReplaceInFiles::openRequested, this, &MainWindow::openAt);
    dialog->show();
}

void MainWindow::uploadAfterLinkCheck(const QList<std::pair<QString, QIcon>> &entries)
{
    QList<Publisher::Entry> files;
    for (const auto &entry : entries)
        files.append({entry.first, entry.second});
    ProjectNode *node = m_projectView->currentNode();
    const ProjectNode *project = node ? node->topAncestor() : nullptr;
    if (!project || m_siteTools->running()) {
        publishFolder(files, &m_settings, this);
        return;
    }
    const LinkCheck::Site site = SiteOfProject(project);
    const QString name = project->text;
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(m_siteTools, &SiteTools::finished, this, [this, once, site, name, files] {
        disconnect(*once);
        int problems = 0;
        for (const SiteFinding &f : m_siteTools->findings().findings())
            problems += f.severity != SiteFinding::Severity::Info && site.publishFiles.contains(f.file);
        if (problems > 0
            && Prompts::instance()->choice(QStringLiteral("The pages to be uploaded have %1 link problem(s), listed at "
                                                          "the foot of the window.")
                                               .arg(problems),
                                           {QStringLiteral("Upload Anyway"), QStringLiteral("Cancel")}, 1,
                                           QStringLiteral("Check Links"))
                   != 0)
            return;
        publishFolder(files, &m_settings, this);
    });
    m_siteTools->checkLinks(site, name);
}

void MainWindow::openAt(const QString &file, int line, int column)
{
    if (QFileInfo(file) != QFileInfo(m_doc->currentFile())) {
        if (!m_doc->CheckSave() || !m_doc->PutFile(file))
            return;
        addRecentFile(file);
    }
    placeCaret(line, column);
}

void MainWindow::placeCaret(int line, int column)
{
    if (line > 0) {
        const int l = qMin(line, m_rich->lineCount()) - 1;
        const qsizetype lineStart = m_rich->lineIndex(l);
        const qsizetype length = m_rich->lineLengthAt(lineStart);
        m_rich->setSelStart(lineStart + qBound(qsizetype(0), qsizetype(column) - 1, length));
        m_rich->ensureCursorVisible();
    }
    m_rich->setFocus();
}

void MainWindow::connectProjectBuilder()
{
    // The menu item of the Builders menu opens it at once; the others after their event.
    for (QAction *deferred : {m_actions.projectBuilder, m_actions.projectBuilderButton,
                              m_projectView->popups().projectBuilder, m_projectView->popups().folderProjectBuilder})
        m_builders->openLaterFrom(deferred, BuilderCommands::Builder::Project);
}

void MainWindow::showOptions()
{
    PropSheet sheet(&m_settings, this, m_optionsPage, this);
    sheet.exec();
}

void MainWindow::customTagsChanged()
{
    m_authoring->LoadMenuTags();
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
    w.previewVisible = !m_preview->isHidden();
    w.previewWidth = qint16(qBound(0, PixelsToTwipsX(m_previewWidth), 32767));
    // Shutdown goes on after a failed write (the document is safe by now), but says what was lost:
    // a status bar text would vanish with the window.
    QString error;
    if (!SettingsStore::SaveSettings(m_settings, w, m_doc->lastDialogPath(), &error))
        Prompts::instance()->messageBox(QStringLiteral("The settings could not be saved: ") + error,
                                        Prompts::OkOnly | Prompts::Exclamation);
    if (!SaveWindowPlacement(this, windowIniPath(), &error))
        Prompts::instance()->messageBox(QStringLiteral("The window placement could not be saved: ") + error,
                                        Prompts::OkOnly | Prompts::Exclamation);
    m_projectView->SaveProjectView();
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The help goes first, before the unsaved-changes question, whatever the answer.
    closeHelp();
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
    if (watched->isWidgetType()
        && (watched == m_toolbar1 || static_cast<QWidget *>(watched)->parentWidget() == m_toolbar1))
        pointerOverFileToolbar(event);
    if (watched == m_toolMover && toolMoverEvent(event))
        return true;
    // The project pane's sizer at its right edge, the preview's at its left.
    if (watched == m_dirSizer && sizerEvent(event, m_draggingSizer, [this](int x) {
            m_projectView->resize(qBound(20, x, m_central->width() - 40), m_projectView->height());
        }))
        return true;
    if (watched == m_previewSizer && sizerEvent(event, m_draggingPreviewSizer, [this](int x) {
            m_previewWidth = qBound(40, m_central->width() - x, m_central->width() / 2);
        }))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::pointerOverFileToolbar(QEvent *event)
{
    // The tag popup does not stay over the file toolbar the pointer is using.
    if (!m_tips || !m_tips->isShown())
        return;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Enter:
        m_tips->hide();
        break;
    default:
        break;
    }
}

void MainWindow::paintToolMover()
{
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
}

bool MainWindow::toolMoverEvent(QEvent *event)
{
    // The grip at the tag toolbar's left end: drawn as a double bar, dragged to move the toolbar
    // along its row.
    if (event->type() == QEvent::Paint) {
        paintToolMover();
        return true;
    }
    QMouseEvent *me = asMouseEvent(event);
    if (!me)
        return false;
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
    return false;
}

bool MainWindow::sizerEvent(QEvent *event, bool &dragging, const std::function<void(int x)> &dragTo)
{
    // A bar between two parts, dragged to size them; `dragTo` gets the pointer's x in the window.
    QMouseEvent *me = asMouseEvent(event);
    if (!me)
        return false;
    if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
        dragging = true;
        return true;
    }
    if (event->type() == QEvent::MouseMove && dragging) {
        dragTo(m_central->mapFromGlobal(me->globalPosition().toPoint()).x());
        layoutParts();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        dragging = false;
        return true;
    }
    return false;
}

void MainWindow::createHelp()
{
    m_hints = new StatusHints(this);
    connect(m_hints, &StatusHints::highlighted, this, [this] {
        if (m_tips && m_tips->isShown())
            m_tips->hide();
    });
    connect(m_hints, &StatusHints::hintChanged, this, &MainWindow::showStatus);
    m_hints->attachAll(this);

    connect(m_actions.helpContents, &QAction::triggered, this, &MainWindow::showHelpContents);
    connect(m_actions.whatsThisButton, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    // Dialogs get their texts as they are shown; the window's own parts get them here.
    new WhatsThisForWindows(this);
    applyWhatsThis(this);
}

void MainWindow::attachMenuHints(QMenu *menu)
{
    m_hints->attach(menu);
}

void MainWindow::showHelpContents()
{
    if (!m_help)
        m_help = new HelpWindow(this);
    m_help->showContents();
}

void MainWindow::closeHelp()
{
    if (m_help)
        m_help->close();
}

} // namespace tw
