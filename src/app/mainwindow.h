#pragma once

#include "document/workspace.h"
#include "settings/settings.h"

#include <QMainWindow>

class QFrame;
class QLabel;
class QStatusBar;
class QTimer;
class QToolBar;

namespace tw {

class AuthoringCommands;
class Document;
class DocumentSession;
class EditCommands;
class EditorControl;
class ProjectView;
class SearchController;
class TagTips;

// The program's window: editor, project pane, both toolbars, status bar and menus; it runs
// start-up and shutdown and lays its parts out.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // Runs the start-up sequence; `commandLine` is the document path given to the program, and
    // `commandLineProblem` why a path that was given cannot be used (shown instead of opening it).
    void startUp(const QString &commandLine, const QString &commandLineProblem = QString());

    Workspace &workspace() { return m_ws; }
    EditorControl *rich() const { return m_rich; }
    DocumentSession *document() const { return m_doc; }
    EditCommands *editCommands() const { return m_edit; }
    Settings &settings() { return m_settings; }
    AuthoringCommands *authoring() const { return m_authoring; }
    // Colours the document's text by kind (tags, comments, script blocks).
    void ReColor();
    QString quoteChar() const { return m_ws.quoteChar; }

    // Lays the parts out (on resize and after a part was shown or hidden).
    void layoutParts();
    void showStatus(const QString &text);
    QString statusText() const;
    // Requests a command to run once the current event has returned.
    void deferCommand(const QString &tag);
    QString windowIniPath() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createEditor();
    void createMenus();
    void createToolbars();
    void createStatusBar();
    void createProjectPane();
    void connectDocument();
    void EnforceSettings();
    void chooseFirstDocument(const QString &commandLine, const QString &commandLineProblem);
    bool shutDown();
    void onTimer1();
    void onFileMenuShown();
    void toggleToolbar();
    void toggleTagToolbar();
    void toggleStatusBar();
    void toggleProjectPane();
    void addRecentFile(const QString &path);

    QAction *addAction(QMenu *menu, const char *name, const QString &caption,
                       const QKeySequence &shortcut = QKeySequence());

    Workspace m_ws;
    Settings m_settings;
    QWidget *m_central = nullptr;
    EditorControl *m_rich = nullptr;
    Document *m_document = nullptr;
    DocumentSession *m_doc = nullptr;
    EditCommands *m_edit = nullptr;
    SearchController *m_search = nullptr;
    TagTips *m_tips = nullptr;
    AuthoringCommands *m_authoring = nullptr;
    ProjectView *m_projectView = nullptr;
    QFrame *m_dirSizer = nullptr;
    QFrame *m_toolbarFrame = nullptr;
    QToolBar *m_toolbar1 = nullptr;
    QFrame *m_tagToolbarFrame = nullptr;
    QWidget *m_toolMover = nullptr;
    QToolBar *m_toolbar2 = nullptr;
    QStatusBar *m_status = nullptr;
    QLabel *m_statusPanel = nullptr;
    QTimer *m_timer1 = nullptr;
    QString m_timerTag;
    bool m_closing = false;
    bool m_draggingGrip = false;
    int m_gripX = 0;
    bool m_draggingSizer = false;
};

} // namespace tw
