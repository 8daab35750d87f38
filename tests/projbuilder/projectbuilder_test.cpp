/*
 * Drives the Project Builder dialog inside the main window. Each test opens the dialog through a
 * menu or toolbar action, works on its views, popups and working copy while it is the active modal
 * widget, and closes it. It then checks the effect on the main window's project pane and on the
 * projects.dat store. The Builder fixture writes a site directory and a one-project store before
 * starting the window, so the window loads them. withBuilder runs each test body from a polling
 * timer and waits for the dialog to close; because listings arrive asynchronously, the helpers
 * wait for listingDone, and messages are checked through the fixture's prompts record.
 */
#include "support/windowtest.h"

#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "projbuilder/projectbuilder.h"
#include "projects/projectview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWhatsThis>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>

// Lets gtest print QString values as quoted text in failure messages. It sits in Qt's namespace so
// that argument-dependent lookup finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace tw;

namespace {

// The main window on a store with one project (Publish folder, a sub folder, one file), and a
// site directory with pages and a picture.
class Builder : public test::WindowTest
{
protected:
    // The base class is kept from starting the window, so the site files and the store exist
    // before the window reads them.
    void SetUp() override
    {
        startInSetUp = false;
        WindowTest::SetUp();
        site = path(QStringLiteral("site"));
        writeFile(QStringLiteral("site/index.htm"), "<P>i</P>");
        writeFile(QStringLiteral("site/about.html"), "<P>a</P>");
        writeFile(QStringLiteral("site/logo.gif"), "GIF89a");
        // site/pages stays empty; the browsing test enters it and finds nothing to add.
        QDir().mkpath(path(QStringLiteral("site/pages")));
        writeStore();
        startWindow(true);
        pane = w->findChild<ProjectView *>(QStringLiteral("project"));
        ASSERT_TRUE(pane);
    }
    // The document is marked clean and delete-on-close is turned off before the base tears down.
    // Closing then finds no unsaved changes and does not delete the window the fixture still holds
    // in w.
    void TearDown() override
    {
        if (w) {
            w->document()->setDirty(false);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
        }
        WindowTest::TearDown();
    }
    void writeStore()
    {
        // Writes one project, new1, whose three children are the Publish folder, the Old pages
        // folder and site/index.htm given by its absolute path. Each folder section names new1 as
        // PARENT, and lines end in CRLF.
        writeFile(QStringLiteral("projects.dat"),
                  "[Settings]\r\nimport=0\r\ntrash=0\r\nUserDefined=1\r\n[new1]\r\nChildren=3\r\nTEXT=Home page\r\n"
                  "1=new1publish\r\n2=new1sub1\r\n3="
                      + path(QStringLiteral("site/index.htm")).toUtf8()
                      + "\r\n[new1publish]\r\nChildren=0\r\nTEXT=Publish\r\nPARENT=new1\r\n[new1sub1]\r\n"
                        "Children=0\r\nTEXT=Old pages\r\nPARENT=new1\r\n");
    }

    // Opens the builder with `open`, runs `body` in it while it is shown, and waits until it is
    // closed (the body closes it).
    void withBuilder(const std::function<void()> &open, const std::function<void(ProjectBuilder &)> &body)
    {
        // ran makes the body run only once, on the first tick that finds the builder as the active
        // modal widget. The timer starts before open(), so the body runs even if open() has not
        // yet returned.
        bool ran = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *b = qobject_cast<ProjectBuilder *>(QApplication::activeModalWidget());
            if (!b || ran)
                return;
            ran = true;
            poll.stop();
            body(*b);
            // A body that fails an assertion returns early; rejecting here closes the dialog so
            // the wait below can end.
            if (b->isVisible()) {
                ADD_FAILURE() << "the test body left the builder open";
                b->reject();
            }
        });
        poll.start();
        open();
        // Passes once the body has run and no modal widget remains, within five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ran && !QApplication::activeModalWidget(); }, 5000));
    }
    void viaMenuItem() { action("mnuBuilder")->trigger(); }

    // findChild searches all descendants by object name, so popups and actions owned anywhere
    // under the dialog are found.
    template <typename T>
    static T *child(ProjectBuilder &b, const char *name)
    {
        return b.findChild<T *>(QLatin1String(name));
    }
    // An ASSERT here ends only this helper; the caller carries on with the next line.
    static void trigger(ProjectBuilder &b, const char *name)
    {
        QAction *a = child<QAction>(b, name);
        ASSERT_TRUE(a) << name;
        a->trigger();
    }
    // Lists a directory in the file view and waits for it.
    static bool list(ProjectBuilder &b, const QString &dir)
    {
        // The spy exists before LoadPath, so a listing delivered during the call is still counted.
        QSignalSpy done(&b, &ProjectBuilder::listingDone);
        b.LoadPath(dir);
        return done.wait(5000);
    }
    // Reads the rows under the view's root index, because the folder contents view shows a subtree
    // of its model.
    static QStringList shownTexts(QAbstractItemView *v)
    {
        QStringList out;
        for (int i = 0; i < v->model()->rowCount(v->rootIndex()); ++i)
            out.append(v->model()->index(i, 0, v->rootIndex()).data().toString());
        return out;
    }
    // Selects the file view's entries with these texts.
    static void selectFiles(ProjectBuilder &b, const QStringList &texts)
    {
        // PC is the file view; its rows are read from the model's top level.
        auto *pc = child<QListView>(b, "PC");
        pc->clearSelection();
        for (int i = 0; i < pc->model()->rowCount(); ++i)
            if (texts.contains(pc->model()->index(i, 0).data().toString()))
                pc->selectionModel()->select(pc->model()->index(i, 0), QItemSelectionModel::Select);
    }
    // Ends the folder label editing under way with Escape; false when none was under way.
    static bool endLabelEdit(ProjectBuilder &b)
    {
        // The label editor is a QLineEdit inside the project tree; only a visible one counts as an
        // edit under way.
        for (QLineEdit *e : child<QTreeView>(b, "project")->findChildren<QLineEdit *>()) {
            if (e->isVisible()) {
                QTest::keyClick(e, Qt::Key_Escape);
                return true;
            }
        }
        return false;
    }
    QStringList paneTexts(const char *key) const
    {
        QStringList out;
        // Reads the main window's pane, not the builder's working copy; an unknown key gives an
        // empty list.
        if (ProjectNode *n = pane->tree().node(QLatin1String(key)))
            for (const ProjectNode *c : n->children)
                out.append(c->text);
        return out;
    }

    QString site;
    ProjectView *pane = nullptr;
};

// Each of the five openers must be enabled and show the builder, titled "Project Builder..", on
// project new1. Later rounds add the same path to the pane again, yet the expected contents still
// hold one logo.gif.
TEST_F(Builder, EveryOpenerShowsItAfterSavingThePane)
{
    const char *openers[] = {"mnuProjectBuilder2", "tbProjectBuilder", "mnuBuilder", "mnuProjectBuilder",
                             "popProjBuilder"};
    for (const char *name : openers) {
        QAction *opener = action(name);
        ASSERT_TRUE(opener) << name;
        EXPECT_TRUE(opener->isEnabled()) << name;
        // A change only in the pane's memory reaches the builder through the store.
        pane->AddFileNode(QStringLiteral("new1"), path(QStringLiteral("site/logo.gif")));
        withBuilder([&] { opener->trigger(); }, [&](ProjectBuilder &b) {
            EXPECT_EQ(b.windowTitle(), QStringLiteral("Project Builder..")) << name;
            ASSERT_TRUE(b.shownFolder()) << name;
            EXPECT_EQ(b.shownFolder()->key, QStringLiteral("new1")) << name;
            // The folders first (their order turns with each save and load of the store), then the files.
            EXPECT_EQ(shownTexts(child<QListView>(b, "pView")).mid(2), (QStringList{"index.htm", "logo.gif"}))
                << name;
            b.reject();
        });
    }
}

// Checks by object name that the controls exist, along with the button and label captions, the
// starting filter and location, and each popup's title followed by its items.
TEST_F(Builder, ControlsAndPopupsWithTheirCaptions)
{
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        for (const char *name : {"project", "pView", "PC", "Combo1", "Combo2", "Toolbar1", "Sizer", "Label2"})
            EXPECT_TRUE(b.findChild<QWidget *>(QLatin1String(name))) << name;
        EXPECT_EQ(child<QPushButton>(b, "Command1")->text(), QStringLiteral("&OK"));
        EXPECT_EQ(child<QPushButton>(b, "Command2")->text(), QStringLiteral("&Cancel"));
        EXPECT_EQ(child<QLabel>(b, "Label2")->text(),
                  QStringLiteral("Use the help button in the upper right corner for more information"));
        auto *combo2 = child<QComboBox>(b, "Combo2");
        EXPECT_EQ(combo2->currentIndex(), 0);
        EXPECT_EQ(combo2->itemText(3), QStringLiteral("All Files(*.*)"));
        EXPECT_EQ(child<QComboBox>(b, "Combo1")->currentText(), QStringLiteral("Root"));

        // Puts the menu's title first and "-" for each separator, so one list compares a whole
        // popup.
        const auto captions = [&](const char *menu) {
            QStringList out;
            QMenu *m = child<QMenu>(b, menu);
            out.append(m->title());
            for (QAction *a : m->actions())
                out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
            return out;
        };
        EXPECT_EQ(captions("popProjectFolder"),
                  (QStringList{"Project", "Expand", "-", "Add Selected Files", "Add all html Files", "-",
                               "Remove Folder", "-", "New", "-", "Cancel"}));
        EXPECT_EQ(captions("popNew"), (QStringList{"New", "Project Folder", "Sub Folder"}));
        EXPECT_EQ(captions("pophtml"),
                  (QStringList{"files", "Add selected files...", "Add all html files..", "-", "Remove..",
                               "Delete Files...", "-", "Sort Contents..", "Clear Contents..", "-", "New", "-",
                               "Cancel"}));
        EXPECT_EQ(captions("popFileView"), (QStringList{"FileView", "Add Selected Files", "Add all html Files", "-",
                                                        "Select All", "Refresh", "-", "Cancel"}));
        EXPECT_EQ(captions("popDrag"), (QStringList{"DragDrop", "Move..", "Copy...", "-", "Cancel.."}));

        // The folder popup's first item says what it will do.
        ProjectNode *home = b.workingCopy().node(QStringLiteral("new1"));
        // prepareFolderPopup sets the first item from the folder's state: Collapse for new1, which
        // starts expanded, and Expand for Old pages. For the Publish folder it returns no menu.
        EXPECT_EQ(b.prepareFolderPopup(home)->defaultAction()->text(), QStringLiteral("Collapse..."));
        EXPECT_EQ(b.prepareFolderPopup(b.workingCopy().node(QStringLiteral("new1sub1")))->defaultAction()->text(),
                  QStringLiteral("Expand..."));
        EXPECT_FALSE(b.prepareFolderPopup(b.workingCopy().node(QStringLiteral("new1publish"))));
        b.reject();
    });
}

// A right-click and the keyboard's menu key on each of the three views must open the builder's own
// popup and no other, even though each view carries What's This text.
TEST_F(Builder, RightClicksOpenItsOwnPopupsDespiteWhatsThis)
{
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        ASSERT_TRUE(list(b, site));
        auto *project = child<QTreeView>(b, "project");
        auto *pView = child<QListView>(b, "pView");
        auto *pc = child<QListView>(b, "PC");
        // The dialog offers its "What's This?" menu for controls with a text, as these have.
        for (QWidget *v : {static_cast<QWidget *>(project), static_cast<QWidget *>(pView), static_cast<QWidget *>(pc)})
            ASSERT_FALSE(v->whatsThis().isEmpty()) << v->objectName().toStdString();
        // match looks only among the children of the first top-level item, the project new1, and
        // must find Old pages exactly once.
        const QModelIndexList found = project->model()->match(project->model()->index(0, 0, project->model()->index(0, 0)),
                                                              Qt::DisplayRole, QStringLiteral("Old pages"));
        ASSERT_EQ(found.size(), 1);
        const QModelIndex oldPages = found.first();

        struct Row
        {
            QAbstractItemView *view;
            QModelIndex item;
            const char *popup;
        };
        // In the site listing, PC row 1 is the directory pages, just after the up entry.
        const Row rows[] = {
            {project, oldPages, "popProjectFolder"},
            {pView,
             pView->model()->match(pView->model()->index(0, 0, pView->rootIndex()), Qt::DisplayRole, QStringLiteral("index.htm")).value(0),
             "pophtml"},
            {pc, pc->model()->index(1, 0), "popFileView"},
        };
        for (const Row &row : rows) {
            SCOPED_TRACE(row.popup);
            ASSERT_TRUE(row.item.isValid());
            QString stray;
            QMenu *shown = test::rightClick(row.view->viewport(), row.view->visualRect(row.item).center(), &stray);
            EXPECT_TRUE(stray.isEmpty()) << "a popup not ours: " << stray.toStdString();
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->objectName(), QLatin1String(row.popup));
            shown->close();
            // The keyboard's menu key opens the same popup.
            QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  row.view->viewport()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(row.view->viewport(), &key);
            auto *again = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_TRUE(again);
            EXPECT_EQ(again->objectName(), QLatin1String(row.popup));
            again->close();
        }
        // What's This keeps working: in its mode (Shift+F1, the title bar's "?") a click on a list
        // shows the list's text.
        QWhatsThis::enterWhatsThisMode();
        const QPoint inList = pView->viewport()->mapTo(&b, QPoint(5, pView->viewport()->height() - 5));
        // The click goes to the window handle at the list's lower corner, so it passes through the
        // window as a real click does while What's This mode is on.
        QTest::mouseClick(b.windowHandle(), Qt::LeftButton, {}, inList);
        QWidget *help = QApplication::activePopupWidget();
        ASSERT_TRUE(help);
        // QWhatsThat is the class of Qt's own What's This text popup.
        EXPECT_STREQ(help->metaObject()->className(), "QWhatsThat");
        help->close();

        // The folder popup was for the folder clicked, and its first item says what it does.
        EXPECT_EQ(child<QAction>(b, "popExpand")->text(), QStringLiteral("Expand..."));
        trigger(b, "popExpand");
        EXPECT_EQ(b.shownFolder(), b.workingCopy().node(QStringLiteral("new1sub1")));

        // A right-button drag from the folder's list onto another project's folder asks Move or Copy.
        trigger(b, "popNewProject");
        // endLabelEdit is true only if the new project's label is being edited, which confirms
        // that the command starts the edit.
        EXPECT_TRUE(endLabelEdit(b));
        // Showing new1 again puts index.htm in pView to drag from; other is the second top-level
        // row, the new project.
        b.nodeClick(b.workingCopy().node(QStringLiteral("new1")));
        const QStringList items = shownTexts(pView);
        const QModelIndex page = pView->model()->index(int(items.indexOf(QStringLiteral("index.htm"))), 0, pView->rootIndex());
        const QModelIndex other = project->model()->index(1, 0);
        ASSERT_TRUE(page.isValid());
        ASSERT_EQ(other.data().toString(), QStringLiteral("New Project 2"));
        // The right press on the entry, then the drag's events on the folder tree as a drag delivers
        // them (the test platform carries no drag of its own); the choice comes once the drop is over.
        QTest::mousePress(pView->viewport(), Qt::RightButton, {}, pView->visualRect(page).center());
        QWidget *tree = project->viewport();
        const QPointF to = project->visualRect(other).center();
        QMimeData listItems;
        // The drag data carries the builder's item format with an empty payload.
        listItems.setData(QLatin1String(ProjectBuilder::kItemsMime), QByteArray());
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // Enter, move and drop are sent in the order a real drag sends them, all with the right
        // button, so the drop leads to the Move/Copy popup instead of acting at once.
        QDragEnterEvent enter(to.toPoint(), actions, &listItems, Qt::RightButton, {});
        QApplication::sendEvent(tree, &enter);
        QDragMoveEvent move(to.toPoint(), actions, &listItems, Qt::RightButton, {});
        QApplication::sendEvent(tree, &move);
        QDropEvent drop(to, actions, &listItems, Qt::RightButton, {});
        QApplication::sendEvent(tree, &drop);
        EXPECT_TRUE(drop.isAccepted());
        QTest::mouseRelease(pView->viewport(), Qt::RightButton, {}, pView->visualRect(page).center());
        QMenu *drag = child<QMenu>(b, "popDrag");
        // The popup is polled for up to two seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return drag->isVisible(); }, 2000));
        // Copy is the default across projects. Triggering popCopy then copies the page into the
        // new project, whose item key joins the folder key new2 with the file name.
        EXPECT_EQ(drag->defaultAction()->text(), QStringLiteral("Copy..."));
        drag->close();
        trigger(b, "popCopy");
        EXPECT_TRUE(b.workingCopy().contains(QStringLiteral("new2index.htm")));
        b.reject();
    });
}

TEST_F(Builder, ListsKeepOneRowHeightAndStartAnotherFolderAtTheTop)
{
    // Writes 150 pages, p000 to p149, zero-padded to three digits by arg, so the file view has to
    // scroll.
    for (int i = 0; i < 150; ++i)
        writeFile(QStringLiteral("site/many/p%1.htm").arg(i, 3, 10, QLatin1Char('0')), "<P>");
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        auto *pView = child<QListView>(b, "pView");
        auto *pc = child<QListView>(b, "PC");
        // Every entry, with or without a picture, gets the same row: a name in a small font does
        // not make a row too low for the pictures of the others.
        QFont tiny = pc->font();
        tiny.setPixelSize(7);
        pc->setFont(tiny);
        pView->setFont(tiny);
        // Asks the delegate for each row's size with an option built from the view and its font,
        // as the view itself would, and collects the distinct heights.
        const auto rowHeights = [](QListView *v) {
            QSet<int> heights;
            QStyleOptionViewItem option;
            option.initFrom(v);
            option.font = v->font();
            for (int row = 0; row < v->model()->rowCount(v->rootIndex()); ++row)
                heights.insert(v->itemDelegate()->sizeHint(option, v->model()->index(row, 0, v->rootIndex())).height());
            return heights;
        };
        QSet<int> heights = rowHeights(pc); // the drives
        ASSERT_TRUE(list(b, site));
        heights += rowHeights(pc); // the "up" entry, a directory and files
        heights += rowHeights(pView); // Publish, a sub folder and a file
        ASSERT_EQ(heights.size(), 1) << "rows of several heights";
        // At least 16 pixels, more than the 7-pixel font alone needs.
        EXPECT_GE(*heights.begin(), 16);

        // Another directory starts at its top; Refresh keeps the place.
        ASSERT_TRUE(list(b, site + QStringLiteral("/many")));
        pc->scrollToBottom();
        ASSERT_GT(pc->verticalScrollBar()->value(), 0);
        const int bottom = pc->verticalScrollBar()->value();
        // A separate spy, because refresh is not wrapped by list().
        QSignalSpy done(&b, &ProjectBuilder::listingDone);
        b.refresh();
        ASSERT_TRUE(done.wait(5000));
        EXPECT_EQ(pc->verticalScrollBar()->value(), bottom);
        ASSERT_TRUE(list(b, site));
        EXPECT_EQ(pc->verticalScrollBar()->value(), 0);

        // The same for the folder list.
        ProjectNode *sub = b.workingCopy().node(QStringLiteral("new1sub1"));
        // Old pages is filled with the 150 pages of "many" so its contents can scroll; showing
        // new1 afterwards must start at the top.
        b.nodeClick(sub);
        ASSERT_TRUE(list(b, site + QStringLiteral("/many")));
        pc->selectAll();
        b.addSelected();
        pView->scrollToBottom();
        ASSERT_GT(pView->verticalScrollBar()->value(), 0);
        b.nodeClick(b.workingCopy().node(QStringLiteral("new1")));
        EXPECT_EQ(pView->verticalScrollBar()->value(), 0);
        b.reject();
    });
}

// The first round adds two files and a new project, then cancels: the pane, the project count and
// the store bytes must stay as they were when the builder opened. The second round does the same
// through a drop from the file view and confirms with OK.
TEST_F(Builder, FilesAddedArriveInThePaneAfterOkAndNotAfterCancel)
{
    const int count = pane->tree().projectCount();
    QByteArray before;
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        // Read inside the builder, after the pane has saved the store on opening, so the
        // comparison covers only what Cancel might write.
        before = readFile(path(QStringLiteral("projects.dat"))); // as the pane saved it
        ASSERT_TRUE(list(b, site));
        b.nodeClick(b.workingCopy().node(QStringLiteral("new1sub1")));
        selectFiles(b, {"about.html", "index.htm"});
        b.addSelected();
        trigger(b, "popNewProject");
        EXPECT_TRUE(endLabelEdit(b));
        child<QPushButton>(b, "Command2")->click();
    });
    EXPECT_EQ(paneTexts("new1sub1"), QStringList());
    EXPECT_EQ(pane->tree().projectCount(), count);
    EXPECT_EQ(readFile(path(QStringLiteral("projects.dat"))), before);

    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        ASSERT_TRUE(list(b, site));
        b.nodeClick(b.workingCopy().node(QStringLiteral("new1sub1")));
        selectFiles(b, {"about.html", "index.htm"});
        // Dropped from the file view on the folder.
        b.dropOnFolder(b.workingCopy().node(QStringLiteral("new1sub1")), true, Qt::LeftButton, QPoint());
        trigger(b, "popNewProject");
        EXPECT_TRUE(endLabelEdit(b));
        child<QPushButton>(b, "Command1")->click();
    });
    EXPECT_EQ(paneTexts("new1sub1"), (QStringList{"about.html", "index.htm"}));
    // OK brings the second project, with its Publish folder new2publish, into the pane and the
    // store.
    EXPECT_EQ(pane->tree().projectCount(), 2);
    EXPECT_TRUE(pane->tree().contains(QStringLiteral("new2publish")));
    EXPECT_TRUE(readFile(path(QStringLiteral("projects.dat"))).contains("about.html"));
}

TEST_F(Builder, AFailedStoreWriteAtOkIsReportedAndThePaneKeepsItsTree)
{
    // A read-only file system under the store: the write fails for root as well.
    const QString mountPoint = path(QStringLiteral("ro"));
    QDir().mkpath(mountPoint);
    const QByteArray mp = QFile::encodeName(mountPoint);
    // Mounting needs privileges; without them the test is skipped.
    if (::mount("tmpfs", mp.constData(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const QByteArray store = readFile(path(QStringLiteral("projects.dat")));
    // The store is copied onto the tmpfs and the window started again with TAGWRIGHT_HOME pointing
    // there, so the window loads and saves that copy.
    qputenv("TAGWRIGHT_HOME", mp);
    writeFile(mountPoint + QStringLiteral("/projects.dat"), store);
    startWindow(true);
    pane = w->findChild<ProjectView *>(QStringLiteral("project"));

    QByteArray saved;
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        saved = readFile(mountPoint + QStringLiteral("/projects.dat"));
        ASSERT_TRUE(list(b, site));
        b.nodeClick(b.workingCopy().node(QStringLiteral("new1sub1")));
        trigger(b, "popAddAll2");
        // Remounting read-only after the builder opened lets the save on opening succeed while the
        // save on OK fails.
        EXPECT_EQ(::mount("tmpfs", mp.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        child<QPushButton>(b, "Command1")->click();
        EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("The project profile could not be saved: ")))
            << prompts.lastMessage().toStdString();
        EXPECT_TRUE(b.isVisible()) << "the builder keeps its work";
        child<QPushButton>(b, "Command2")->click();
    });
    // The pane keeps the original three children, and the store keeps its bytes from when the
    // builder opened.
    EXPECT_EQ(paneTexts("new1"), (QStringList{"Old pages", "Publish", "index.htm"}));
    EXPECT_EQ(readFile(mountPoint + QStringLiteral("/projects.dat")), saved);
    // The window goes before the mount is detached; MNT_DETACH removes the mount even while
    // something still uses it.
    w.reset();
    ::umount2(mp.constData(), MNT_DETACH);
}

TEST_F(Builder, BrowsingDirectoriesAndTheLocationBox)
{
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        auto *pc = child<QListView>(b, "PC");
        auto *combo1 = child<QComboBox>(b, "Combo1");
        // At the drive list, cdup has nowhere to go and shows the CDUP message.
        trigger(b, "cdup");
        EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("CDUP"));
        EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Already at TopMost Directory"));

        // From the root drive down to site/pages by double-clicks, and back to the drive through
        // the box, which removes every path after it.
        QSignalSpy done(&b, &ProjectBuilder::listingDone);
        // Double-clicks the file view row with this text and waits for its listing; the ASSERTs
        // end only the lambda.
        const auto enter = [&](const QString &name) {
            const int row = int(shownTexts(pc).indexOf(name));
            ASSERT_GE(row, 0) << name.toStdString();
            b.fileViewDoubleClick(row);
            ASSERT_TRUE(done.wait(5000));
        };
        // In the drive list, the root drive's row has the root path as its text.
        enter(QDir::rootPath());
        for (const QString &part : (site + QStringLiteral("/pages")).split(QLatin1Char('/'), Qt::SkipEmptyParts))
            enter(part);
        EXPECT_EQ(b.currentPath(), site + QStringLiteral("/pages"));
        EXPECT_EQ(combo1->currentText(), site + QStringLiteral("/pages"));
        trigger(b, "popAddAll2"); // nothing to add in an empty directory
        // new1 still has its three children.
        EXPECT_EQ(b.workingCopy().node(QStringLiteral("new1"))->children.size(), 3);
        b.upOneLevel();
        ASSERT_TRUE(done.wait(5000));
        EXPECT_EQ(b.currentPath(), site);
        // The up entry comes first, then the directory, then the html files by name; logo.gif is
        // left out by the html filter.
        EXPECT_EQ(shownTexts(pc), (QStringList{".. [site]", "pages", "about.html", "index.htm"}));
        // The count is taken after Up, so it no longer includes pages. Choosing item 1, the root
        // drive after Root, removes one entry per component of site. With site at /tmp/x/site,
        // that is /tmp, /tmp/x and /tmp/x/site.
        const int paths = combo1->count();
        combo1->setCurrentIndex(1);
        b.chooseLocation(1);
        ASSERT_TRUE(done.wait(5000));
        EXPECT_EQ(combo1->currentText(), QDir::rootPath());
        EXPECT_EQ(combo1->count(), paths - int(site.split(QLatin1Char('/'), Qt::SkipEmptyParts).size()));
        // Goes back down to site by name, starting from the root listing.
        enter(site.split(QLatin1Char('/'), Qt::SkipEmptyParts).first());
        for (const QString &part : site.split(QLatin1Char('/'), Qt::SkipEmptyParts).mid(1))
            enter(part);

        // The second filter lists the pictures.
        child<QComboBox>(b, "Combo2")->setCurrentIndex(1);
        // Filter 1 is Images: directories are still listed, and among the files only logo.gif.
        b.chooseFilter(1);
        ASSERT_TRUE(done.wait(5000));
        EXPECT_EQ(shownTexts(pc), (QStringList{".. [site]", "pages", "logo.gif"}));
        b.reject();
    });
}

TEST_F(Builder, DirectoriesThatGoAwayOrCannotBeShownEndInAMessage)
{
    const QString doomed = path(QStringLiteral("doomed"));
    writeFile(QStringLiteral("doomed/a.htm"), "a");
    {
        // A name that is not valid text, and one with a line break.
        const QByteArray dir = QFile::encodeName(doomed);
        for (const QByteArray &n : {QByteArray("/bad\xff.htm"), QByteArray("/two\nlines.htm")})
            ::close(::open((dir + n).constData(), O_CREAT | O_WRONLY, 0644));
    }
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        ASSERT_TRUE(list(b, doomed));
        // The undecodable name is left out of the list and counted in Label2 instead.
        EXPECT_EQ(shownTexts(child<QListView>(b, "PC")), (QStringList{".. [doomed]", "a.htm", "two\nlines.htm"}));
        EXPECT_TRUE(child<QLabel>(b, "Label2")->text().startsWith(QStringLiteral("1 name(s)")));

        trigger(b, "popSelAll");
        // Adding everything selected shows a message captioned Add, and a.htm joins new1 under the
        // key new1a.htm.
        trigger(b, "popAddSelected2");
        EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Add"));
        EXPECT_TRUE(b.workingCopy().contains(QStringLiteral("new1a.htm")));

        // Removed while shown: Refresh says so and goes back to the drives.
        ::unlink((QFile::encodeName(doomed) + "/bad\xff.htm").constData());
        ASSERT_TRUE(QDir(doomed).removeRecursively());
        QSignalSpy done(&b, &ProjectBuilder::listingDone);
        trigger(b, "popRefresh");
        ASSERT_TRUE(done.wait(5000));
        EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Disk not ready!"));
        EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Error"));
        EXPECT_EQ(prompts.asked.last().style, 16);
        // An empty current path means the file view is back at the drive list.
        EXPECT_EQ(b.currentPath(), QString());
        EXPECT_EQ(child<QComboBox>(b, "Combo1")->currentText(), QStringLiteral("Root"));
        b.reject();
    });
}

// The drives are listed while the tmpfs is mounted, and it is detached before its row is
// double-clicked. The builder must then find it not ready, say so and drop its row.
TEST_F(Builder, AVolumeUnmountedAfterTheDrivesWereListedIsNotReady)
{
    const QString mountPoint = path(QStringLiteral("vol"));
    QDir().mkpath(mountPoint);
    const QByteArray mp = QFile::encodeName(mountPoint);
    if (::mount("tmpfs", mp.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        auto *pc = child<QListView>(b, "PC");
        const int row = shownTexts(pc).indexOf(mountPoint);
        ASSERT_GE(row, 0);
        ::umount2(mp.constData(), MNT_DETACH);
        b.fileViewDoubleClick(row);
        EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Disk not ready!"));
        EXPECT_FALSE(shownTexts(pc).contains(mountPoint));
        b.reject();
    });
    ::umount2(mp.constData(), MNT_DETACH);
}

TEST_F(Builder, FolderCommandsKeepTheTreeAndTheContentsInStep)
{
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        ProjectTree &t = b.workingCopy();
        auto *project = child<QTreeView>(b, "project");
        auto *pView = child<QListView>(b, "pView");

        // A folder label with a bar is refused with a message; an empty one without.
        QModelIndex sub;
        for (int i = 0; i < project->model()->rowCount(project->model()->index(0, 0)); ++i)
            if (project->model()->index(i, 0, project->model()->index(0, 0)).data() == QStringLiteral("Old pages"))
                sub = project->model()->index(i, 0, project->model()->index(0, 0));
        ASSERT_TRUE(sub.isValid());
        EXPECT_FALSE(project->model()->setData(sub, QStringLiteral("a|b")));
        EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Rename"));
        EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Folder names can not contain a | in them.."));
        EXPECT_FALSE(project->model()->setData(sub, QStringLiteral("")));
        // setData edits the working copy directly, so new1sub1's text becomes Archive.
        EXPECT_TRUE(project->model()->setData(sub, QStringLiteral("Archive")));
        EXPECT_EQ(t.node(QStringLiteral("new1sub1"))->text, QStringLiteral("Archive"));

        // The only project folder stays.
        b.nodeClick(t.node(QStringLiteral("new1")));
        // new1 is the only project, so removing it is refused.
        trigger(b, "popRemove");
        EXPECT_EQ(prompts.asked.last().text, QStringLiteral("There has to be at least 1 project folder.."));
        EXPECT_TRUE(t.contains(QStringLiteral("new1")));

        // Items dropped on the folder they come from; moved within the project; copied to another.
        pView->selectAll();
        // Everything in new1's contents is dropped back on new1, which is refused with a Drag
        // Error.
        b.dropOnFolder(t.node(QStringLiteral("new1")), false, Qt::LeftButton, QPoint());
        EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Drag Error"));
        EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Drag and Destination folder are the same..."));
        // Dropped on Old pages, in the same project, the items move: the key of index.htm changes
        // from new1index.htm to new1sub1index.htm.
        b.dropOnFolder(t.node(QStringLiteral("new1sub1")), false, Qt::LeftButton, QPoint());
        EXPECT_FALSE(t.contains(QStringLiteral("new1index.htm")));
        EXPECT_TRUE(t.contains(QStringLiteral("new1sub1index.htm")));

        trigger(b, "popNewProject2");
        EXPECT_TRUE(endLabelEdit(b));
        ASSERT_TRUE(t.contains(QStringLiteral("new2")));
        b.nodeClick(t.node(QStringLiteral("new1sub1")));
        pView->selectAll();
        // With the right button the drag popup asks, copying by default across projects.
        b.dropOnFolder(t.node(QStringLiteral("new2")), false, Qt::RightButton, QPoint(10, 10));
        QMenu *drag = child<QMenu>(b, "popDrag");
        ASSERT_TRUE(QTest::qWaitFor([&] { return drag->isVisible(); }, 2000));
        EXPECT_EQ(drag->defaultAction()->text(), QStringLiteral("Copy..."));
        drag->close();
        trigger(b, "popCopy");
        // Copying keeps the source key and adds new2index.htm.
        EXPECT_TRUE(t.contains(QStringLiteral("new1sub1index.htm")));
        EXPECT_TRUE(t.contains(QStringLiteral("new2index.htm")));

        // Removing the shown folder empties the contents.
        b.nodeClick(t.node(QStringLiteral("new2")));
        // new2 shows its Publish folder and the copied page.
        EXPECT_EQ(shownTexts(pView), (QStringList{"Publish", "index.htm"}));
        // With two projects, removal is allowed; the shown folder goes and the contents view
        // empties.
        trigger(b, "popRemove");
        EXPECT_FALSE(t.contains(QStringLiteral("new2")));
        EXPECT_EQ(b.shownFolder(), nullptr);
        EXPECT_EQ(shownTexts(pView), QStringList());

        // A new sub folder of a folder holding only files comes first, and its label is edited.
        b.nodeClick(t.node(QStringLiteral("new1sub1")));
        trigger(b, "popNewSub2");
        // Old pages holds only index.htm, so the new folder is listed before it.
        EXPECT_EQ(shownTexts(pView), (QStringList{"New Folder", "index.htm"}));
        EXPECT_TRUE(endLabelEdit(b));

        // A folder inside with the same label is another folder: items move into it.
        ProjectNode *inner = t.node(QStringLiteral("new1sub1"))->children.first();
        t.setText(inner, QStringLiteral("Archive"));
        const qsizetype asked = prompts.asked.size();
        pView->selectAll();
        b.dropOnFolder(inner, false, Qt::LeftButton, QPoint());
        // No message was added, so the drop was not taken as a same-folder drop, and index.htm's
        // key now starts with inner's key.
        EXPECT_EQ(prompts.asked.size(), asked);
        EXPECT_TRUE(t.contains(inner->key + QStringLiteral("index.htm")));
        EXPECT_FALSE(t.contains(QStringLiteral("new1sub1index.htm")));
        b.reject();
    });
}

TEST_F(Builder, DeletingFilesAsksAndStopsAtTheFirstFailure)
{
    withBuilder([&] { viaMenuItem(); }, [&](ProjectBuilder &b) {
        // All Files is chosen so that logo.gif is listed and can be added.
        child<QComboBox>(b, "Combo2")->setCurrentIndex(3);
        ASSERT_TRUE(list(b, site));
        selectFiles(b, {"about.html", "logo.gif"});
        b.nodeClick(b.workingCopy().node(QStringLiteral("new1")));
        b.addSelected();
        // about.html is removed from disk but stays in the project.
        QFile::remove(path(QStringLiteral("site/about.html"))); // gone before the delete
        auto *pView = child<QListView>(b, "pView");
        pView->selectAll();
        // Rows 0 and 1 are the two folders; deselecting them leaves only the three files selected.
        pView->selectionModel()->select(pView->model()->index(0, 0, pView->rootIndex()), QItemSelectionModel::Deselect);
        pView->selectionModel()->select(pView->model()->index(1, 0, pView->rootIndex()), QItemSelectionModel::Deselect);
        // index.htm, about.html, logo.gif: logo.gif goes, about.html fails, index.htm stays.
        prompts.answerMessage(Prompts::Yes);
        trigger(b, "popDelete");
        const auto &asked = prompts.asked;
        ASSERT_GE(asked.size(), 2);
        // The confirmation comes second to last, and the failure message last.
        EXPECT_EQ(asked[asked.size() - 2].text,
                  QStringLiteral("Are you possitive you want to *DELETE* these files from your system?"));
        EXPECT_EQ(asked[asked.size() - 2].style, Prompts::YesNo | Prompts::Question);
        EXPECT_EQ(asked.last().text, QStringLiteral("Some Files could not be deleted..."));
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("site/logo.gif"))));
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("site/index.htm"))));
        // The outcome means the files are taken from the bottom up. logo.gif, the last, leaves
        // both the disk and the list; about.html stays listed after it fails, and index.htm is
        // never reached.
        EXPECT_EQ(shownTexts(pView).mid(2), (QStringList{"index.htm", "about.html"}));
        b.reject();
    });
}

} // namespace
