#pragma once

#include <functional>

#include "authoring/authoringcommands.h"
#include "document/editcommands.h"
#include "prefs/optionstarget.h"
#include "search/searchcontroller.h"
#include "settings/settings.h"

#include <QMainWindow>

class QFrame;
class QLabel;
class QShortcut;
class QStatusBar;
class QTimer;
class QToolBar;

namespace tw {

namespace test {
class WindowTest;
}

class BuilderCommands;
class SiteTools;
class ColourCoder;
class Document;
class DocumentSession;
class EditorControl;
class HelpWindow;
class LivePreview;
class ProjectView;
class StatusHints;
class TagTips;

// The main window's actions, made from one table (MainWindow::createActions) and placed in its
// menus and toolbars. The command classes receive the ones they serve.
struct MainActions
{
    // File menu
    QAction *newDocument = nullptr, *open = nullptr, *revert = nullptr, *save = nullptr, *saveAs = nullptr;
    QAction *projectBuilder = nullptr, *viewInBrowser = nullptr, *validatePage = nullptr, *tidyPage = nullptr;
    QAction *reColor = nullptr, *exit = nullptr;
    // Edit menu
    EditActions edit;
    SearchActions search;
    // View menu
    QAction *fileToolbar = nullptr, *tagToolbar = nullptr, *statusBar = nullptr, *projectPane = nullptr;
    QAction *livePreview = nullptr, *options = nullptr;
    // Custom Tags and Help menus
    QAction *defineCustomTags = nullptr;
    QAction *helpContents = nullptr, *helpSearch = nullptr, *about = nullptr;
    // File toolbar buttons: their own items, as their enabled states follow their own rules.
    QAction *newButton = nullptr, *openButton = nullptr, *saveButton = nullptr;
    QAction *projectBuilderButton = nullptr, *browserButton = nullptr, *previewButton = nullptr;
    QAction *cutButton = nullptr, *copyButton = nullptr, *pasteButton = nullptr, *deleteButton = nullptr;
    QAction *undoButton = nullptr, *whatsThisButton = nullptr;
};

// The program's window: editor, project pane, both toolbars, status bar and menus; it runs
// start-up and shutdown and lays its parts out.
class MainWindow : public QMainWindow, public OptionsTarget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Runs the start-up sequence; `commandLine` is the document path given to the program, and
    // `commandLineProblem` why a path that was given cannot be used (shown instead of opening it).
    void startUp(const QString &commandLine, const QString &commandLineProblem = QString());

    EditorControl *rich() const { return m_rich; }
    DocumentSession *document() const { return m_doc; }
    // Colours the document's text by kind (tags, comments, script blocks).
    void ReColor();

    // Lays the parts out (on resize and after a part was shown or hidden).
    void layoutParts();
    void showStatus(const QString &text);

    // What the options dialog changes in the window.
    void applySettings() override;
    void customTagsChanged() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window tests' one fixture looks at the window's parts through the members below.
    friend class test::WindowTest;

    QString statusText() const;
    QString windowIniPath() const;
    // Sets every action's enabled state from the document, the editor and the last search.
    void updateActions();
    // The options dialog on the page its opener chose, once the event that asked for it has
    // returned: a popup's or a button's own handling ends first.
    void deferOptions();
    // Shows the options dialog modally on page `m_optionsPage` (1 General to 5 File Types), which
    // its openers set.
    void showOptions();
    // Shows the hints of a menu made after start-up on the status bar (menus of the window and its
    // parts that exist by then are attached already).
    void attachMenuHints(QMenu *menu);

    void createEditor();
    void createActions();
    void createMenus();
    void createToolbars();
    void createStatusBar();
    void createProjectPane();
    void createCommands();
    void createEditPopup();
    void connectDocument();
    void connectProjectBuilder();
    void createSiteTools();
    // Find and Replace across the files given; `scope` names them in the caption.
    void showReplaceInFiles(const QStringList &files, const QString &scope);
    // Replaces the page in the editor by tidy's cleaned text, as one undoable change; a page with
    // errors tidy cannot repair is left as it is, and the first one is said.
    void tidyPage();
    // Checks the links of the project first: with problems in the pages to be sent, they are
    // listed and the upload goes ahead only when the user says so.
    void uploadAfterLinkCheck(const QList<std::pair<QString, QIcon>> &files);
    // Opens the page (after the save question) and puts the caret at the line and column.
    void openAt(const QString &file, int line, int column);
    // The caret to a line and column, both from 1; line 0 leaves it where it is.
    void placeCaret(int line, int column);
    void chooseFirstDocument(const QString &commandLine, const QString &commandLineProblem);
    bool shutDown();
    void runDeferred();
    // What the event filter does for the parts it watches; true when the event was taken.
    void pointerOverFileToolbar(QEvent *event);
    bool toolMoverEvent(QEvent *event);
    void paintToolMover();
    bool sizerEvent(QEvent *event, bool &dragging, const std::function<void(int x)> &dragTo);
    void showOptionsOverThePopup();
    void measureStartUpWrap();
    void toggleToolbar();
    void toggleTagToolbar();
    void toggleStatusBar();
    void toggleProjectPane();
    void toggleLivePreview(bool show);
    void createLivePreview();
    void openPreviewLink(const QString &path);
    void addRecentFile(const QString &path);
    QMenu *addMenu(const char *name, const QString &caption);
    void createHelp();
    void showHelpContents();
    void closeHelp();

    MainActions m_actions;
    QShortcut *m_saveKey = nullptr;
    QMenu *m_fileMenu = nullptr, *m_editMenu = nullptr, *m_viewMenu = nullptr, *m_htmlMenu = nullptr;
    QMenu *m_customTagsMenu = nullptr, *m_helpMenu = nullptr;
    // The editor's right-button menu; it holds the Edit, HTML and Custom Tags menus themselves.
    QMenu *m_editPopup = nullptr;
    QString m_quoteChar;
    // The options dialog's page to show when it opens next.
    int m_optionsPage = 1;
    ColourCoder *m_coder = nullptr;
    Settings m_settings;
    QWidget *m_central = nullptr;
    EditorControl *m_rich = nullptr;
    Document *m_document = nullptr;
    DocumentSession *m_doc = nullptr;
    EditCommands *m_edit = nullptr;
    SearchController *m_search = nullptr;
    TagTips *m_tips = nullptr;
    AuthoringCommands *m_authoring = nullptr;
    BuilderCommands *m_builders = nullptr;
    SiteTools *m_siteTools = nullptr;
    ProjectView *m_projectView = nullptr;
    QFrame *m_dirSizer = nullptr;
    LivePreview *m_preview = nullptr;
    QFrame *m_previewSizer = nullptr;
    int m_previewWidth = 0; // pixels, as set; narrower while the window is narrow
    QFrame *m_toolbarFrame = nullptr;
    QToolBar *m_toolbar1 = nullptr;
    QFrame *m_tagToolbarFrame = nullptr;
    QWidget *m_toolMover = nullptr;
    QToolBar *m_toolbar2 = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_statusPanel = nullptr;
    QTimer *m_timer1 = nullptr;
    void (MainWindow::*m_deferred)() = nullptr;
    bool m_closing = false;
    bool m_draggingGrip = false;
    bool m_wrapToMeasure = false; // Word Wrap went on at start-up, before the window had its size
    int m_gripX = 0;
    bool m_draggingSizer = false;
    bool m_draggingPreviewSizer = false;
    StatusHints *m_hints = nullptr;
    HelpWindow *m_help = nullptr; // made when first asked for, kept while the window lives
};

} // namespace tw
