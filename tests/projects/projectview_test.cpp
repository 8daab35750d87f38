#include "support/windowtest.h"

#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "projects/projectview.h"
#include "util/textcodec.h"

#include <QStatusBar>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <QDialog>
#include <QAbstractItemView>
#include <QTimer>

using namespace tw;

namespace {

// The main window started on a store with one project (Publish folder, sub folder, two real
// files) and a file in Recent Files.
class Pane : public test::WindowTest
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        page = writeFile(QStringLiteral("site/index.htm"), "<P>hello</P>");
        text = writeFile(QStringLiteral("site/notes.txt"), QByteArray(1234567, 'x'));
        writeFile(QStringLiteral("projects.dat"),
                  "[Settings]\r\nimport=1\r\ntrash=0\r\nUserDefined=1\r\n[import]\r\n1=" + page.toUtf8()
                      + "\r\n[new1]\r\nChildren=4\r\nTEXT=Home page\r\n1=new1publish\r\n2=new1sub1\r\n3="
                      + page.toUtf8() + "\r\n4=" + text.toUtf8()
                      + "\r\n[new1publish]\r\nChildren=0\r\nTEXT=Publish\r\nPARENT=new1\r\n[new1sub1]\r\n"
                        "Children=0\r\nTEXT=Old pages\r\nPARENT=new1\r\n");
        startWindow(true);
        view = w->findChild<ProjectView *>(QStringLiteral("project"));
        ASSERT_TRUE(view);
    }
    void TearDown() override
    {
        if (w) {
            w->document()->setDirty(false);
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->close();
        }
        WindowTest::TearDown();
    }
    ProjectNode *n(const char *key) const { return view->tree().node(QLatin1String(key)); }
    QAction *item(const char *name) const { return view->findChild<QAction *>(QLatin1String(name)); }
    QPoint at(const char *key) const
    {
        const QModelIndex i = view->indexOf(n(key));
        view->scrollTo(i);
        return view->visualRect(i).center();
    }
    void click(const char *key, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view->viewport(), button, {}, at(key));
    }
    QString status() const { return statusText(); }
    // The labels the pane shows under a node (the top level without one).
    QStringList itemTexts(const char *key = nullptr) const
    {
        QStringList texts;
        const QModelIndex parent = key ? view->indexOf(n(key)) : QModelIndex();
        for (int i = 0; i < view->model()->rowCount(parent); ++i)
            texts << view->model()->index(i, 0, parent).data().toString();
        return texts;
    }

    QString page, text;
    ProjectView *view = nullptr;
};

TEST_F(Pane, ShowsTheStoreAndWritesItBackAtShutdown)
{
    EXPECT_EQ(itemTexts(), QStringList({"Recent Files", "Home page", "Removed"}));
    EXPECT_EQ(itemTexts("new1"), QStringList({"Old pages", "Publish", "index.htm", "notes.txt"}));
    EXPECT_EQ(itemTexts("import"), QStringList({"index.htm"}));

    // Opening a file records it under Recent Files (once).
    const QString other = writeFile(QStringLiteral("other.htm"), "x");
    prompts.answerFile(other);
    w->findChild<QAction *>(QStringLiteral("mnuOpen"))->trigger();
    EXPECT_EQ(itemTexts("import"), QStringList({"index.htm", "other.htm"}));

    w->close();
    const QByteArray stored = readFile(path(QStringLiteral("projects.dat")));
    EXPECT_TRUE(stored.contains("[Settings]\r\nimport=2\r\n")) << stored.constData();
    EXPECT_TRUE(stored.contains("2=" + other.toUtf8()));
    EXPECT_TRUE(stored.contains("[new1]\r\nChildren=4\r\nTEXT=Home page\r\n1=new1sub1\r\n2=new1publish\r\n"));
}

TEST_F(Pane, PopupsByNodeKind)
{
    EXPECT_EQ(view->preparePopup(n("new1index.htm"))->defaultAction(), item("popOpen"));
    const int narrower = view->preparePopup(n("new1index.htm"))->sizeHint().width();
    EXPECT_EQ(view->preparePopup(n("new1notes.txt"))->defaultAction(), item("popOpenAssociated"));
    // The menu is measured again for its new bold item, so nothing is cut off (the New arrow).
    EXPECT_GT(view->preparePopup(n("new1notes.txt"))->sizeHint().width(), narrower);
    settings().associations = QStringLiteral(".css .txt");
    EXPECT_EQ(view->preparePopup(n("new1notes.txt"))->defaultAction(), item("popOpen"));
    EXPECT_EQ(view->preparePopup(n("new1notes.txt"))->objectName(), QStringLiteral("popHTML"));

    QMenu *folders = view->preparePopup(n("new1"));
    EXPECT_EQ(folders->title(), QStringLiteral("folders"));
    EXPECT_EQ(item("popExpand")->text(), n("new1")->expanded ? QStringLiteral("Collapse...") : QStringLiteral("Expand.."));
    EXPECT_EQ(folders->defaultAction(), item("popExpand"));
    EXPECT_EQ(item("popProjBuilder")->text(), QStringLiteral("Project  Builder..."));

    struct Row { const char *key; bool trash, upload; };
    for (const Row &row : {Row{"new1publish", false, true}, Row{"trash", true, false}, Row{"import", false, false}}) {
        SCOPED_TRACE(row.key);
        QMenu *special = view->preparePopup(n(row.key));
        ASSERT_TRUE(special);
        EXPECT_EQ(special->defaultAction(), item("popSpecialExpand"));
        EXPECT_EQ(item("popEmptyTrash")->isVisible(), row.trash);
        EXPECT_EQ(item("popDeleteTrash")->isVisible(), row.trash);
        EXPECT_EQ(item("popUpload")->isVisible(), row.upload);
        EXPECT_EQ(item("popUploadSettings")->isVisible(), row.upload);
        EXPECT_EQ(item("mnuB28")->isVisible(), row.trash || row.upload);
    }
    view->preparePopup(n("new1publish"));
    EXPECT_TRUE(item("popUpload")->isEnabled());
    EXPECT_TRUE(item("mnuProjectBuilder")->isEnabled());

    // Right-clicking empty space shows nothing; a node shows its popup.
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(5, view->viewport()->height() - 3));
    for (QMenu *m : view->findChildren<QMenu *>())
        EXPECT_FALSE(m->isVisible()) << m->objectName().toStdString();
    click("new1notes.txt", Qt::RightButton);
    EXPECT_TRUE(view->findChild<QMenu *>(QStringLiteral("popHTML"))->isVisible());
    EXPECT_EQ(view->currentNode(), n("new1notes.txt"));
    view->findChild<QMenu *>(QStringLiteral("popHTML"))->close();
}

// The open folders are part of the tree: a command that opens one opens it in the pane, and a
// folder the user opens in the pane is open in the tree; an empty one stays shut.
TEST_F(Pane, ExpansionFollowsTheTreeBothWays)
{
    const QModelIndex project = view->indexOf(n("new1"));
    for (bool open : {true, false, true}) {
        view->setCurrentNode(n("new1"));
        if (n("new1")->expanded != open)
            item("popExpand")->trigger();
        EXPECT_EQ(view->isExpanded(project), open);
    }
    view->collapse(project);
    EXPECT_FALSE(n("new1")->expanded);
    view->expand(project);
    EXPECT_TRUE(n("new1")->expanded);
    const QModelIndex empty = view->indexOf(n("new1sub1"));
    view->expand(empty);
    EXPECT_FALSE(view->isExpanded(empty));
    EXPECT_FALSE(n("new1sub1")->expanded);
    EXPECT_EQ(status(), QStringLiteral("No Files in folder"));
    // A reload keeps what the tree holds open.
    view->tree().beginUpdate();
    view->tree().endUpdate();
    EXPECT_TRUE(view->isExpanded(view->indexOf(n("new1"))));
}

TEST_F(Pane, ClickShowsSizeOrDropsAMissingFile)
{
    click("new1notes.txt");
    EXPECT_EQ(status(), QStringLiteral("File: ") + text + QStringLiteral("   Size: 1 meg(s)"));
    click("trash");
    EXPECT_EQ(status(), QStringLiteral("Documents that you don't want anymore go here. Use it like the recycle bin!"));
    QFile::remove(text);
    click("new1notes.txt");
    EXPECT_EQ(status(), QStringLiteral("File no longer exists."));
    EXPECT_FALSE(n("new1notes.txt"));
    EXPECT_EQ(itemTexts("new1"), QStringList({"Old pages", "Publish", "index.htm"}));
    // Right-clicking a missing file drops it too, and shows no popup for the node that moves up
    // under the mouse in its place (Removed here).
    QFile::remove(page);
    click("new1index.htm", Qt::RightButton);
    EXPECT_EQ(status(), QStringLiteral("File no longer exists."));
    EXPECT_FALSE(n("new1index.htm"));
    for (QMenu *m : view->findChildren<QMenu *>())
        EXPECT_FALSE(m->isVisible()) << m->objectName().toStdString();
    EXPECT_NE(view->currentNode(), n("trash"));
    // Expanding an empty folder is refused.
    view->setCurrentNode(n("new1sub1"));
    item("popExpand")->trigger();
    EXPECT_EQ(status(), QStringLiteral("No Files in folder"));
}

TEST_F(Pane, DeleteKeyAndFileDeletion)
{
    for (const char *special : {"import", "trash", "new1publish"}) {
        view->setCurrentIndex(view->indexOf(n(special)));
        QTest::keyClick(view, Qt::Key_Delete);
        EXPECT_TRUE(n(special)) << special;
    }
    view->setCurrentIndex(view->indexOf(n("new1index.htm")));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_FALSE(n("new1index.htm"));
    EXPECT_TRUE(n("trashindex.htm"));

    view->setCurrentIndex(view->indexOf(n("new1")));
    prompts.answerMessage(Prompts::Ok);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("There has to be at least 1 project folder.."));
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Remove"));
    EXPECT_TRUE(n("new1"));

    // Deleting from disk only after Yes.
    view->setCurrentNode(n("new1notes.txt"));
    prompts.answerMessage(Prompts::No);
    item("popDelete")->trigger();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Are you sure you want to delete the file ") + text + QLatin1Char('?'));
    EXPECT_EQ(prompts.asked.last().style, Prompts::YesNo | Prompts::Question);
    EXPECT_TRUE(QFile::exists(text));
    prompts.answerMessage(Prompts::Yes);
    item("popDelete")->trigger();
    EXPECT_FALSE(QFile::exists(text));
    EXPECT_FALSE(n("new1notes.txt"));

    // Delete Files in Trash deletes each file and reports the ones that fail.
    AddFileNode(QStringLiteral("trash"), path(QStringLiteral("never-there.htm")), view->tree());
    view->setCurrentNode(n("trash"));
    prompts.answerMessage(Prompts::Yes);
    prompts.answerMessage(Prompts::Ok);
    item("popDeleteTrash")->trigger();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Error deleting ") + path(QStringLiteral("never-there.htm")));
    EXPECT_FALSE(QFile::exists(page));
    EXPECT_TRUE(n("trash")->children.isEmpty());
}

// Which labels are taken is the model's (projecttreemodel_test); here a person renames through
// the pane's label editor.
TEST_F(Pane, LabelsOfSeveralLinesAreRefused)
{
    const QModelIndex project = view->indexOf(n("new1"));
    // The way a person does it: paste into the label editor and press Enter.
    view->edit(project);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    QApplication::clipboard()->setText(QStringLiteral("Pasted\nname"));
    editor->selectAll();
    editor->paste();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the editor hands its text over from the event loop
    EXPECT_EQ(n("new1")->text, QStringLiteral("Home page"));
    EXPECT_EQ(project.data().toString(), QStringLiteral("Home page"));
    // Enter on a folder starts its label editor; a file's label is never edited.
    EXPECT_FALSE(view->indexWidget(project)); // the editor has closed
    const QModelIndex file = view->indexOf(n("new1index.htm"));
    view->setCurrentIndex(file);
    QTest::keyClick(view, Qt::Key_F2);
    EXPECT_FALSE(view->indexWidget(file));
    view->setCurrentIndex(project);
    QTest::keyClick(view, Qt::Key_F2);
    editor = qobject_cast<QLineEdit *>(view->indexWidget(project));
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("My site"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(n("new1")->text, QStringLiteral("My site"));

    w->close();
    const QByteArray stored = readFile(path(QStringLiteral("projects.dat")));
    EXPECT_TRUE(stored.contains("[new1]\r\nChildren=4\r\nTEXT=My site\r\n1=new1sub1\r\n")) << stored.constData();
}

TEST_F(Pane, DoubleClickOpensPagesAndInsertFileDecodesLikeTheDocument)
{
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at("new1index.htm"));
    EXPECT_EQ(w->document()->currentFile(), page);
    EXPECT_EQ(w->rich()->text(), QStringLiteral("<P>hello</P>"));

    const QString latin = writeFile(QStringLiteral("site/latin.txt"), "caf\xe9 \x80");
    ASSERT_TRUE(AddFileNode(QStringLiteral("new1"), latin, view->tree()));
    w->rich()->setSelection(3, 5); // "hello"
    view->setCurrentNode(n("new1latin.txt"));
    item("mnuInsertFile")->trigger();
    EXPECT_EQ(w->rich()->text(), QStringLiteral("<P>café €</P>"));
    const QString binary = writeFile(QStringLiteral("site/bin.txt"), "a\x1a" "b");
    ASSERT_TRUE(AddFileNode(QStringLiteral("new1"), binary, view->tree()));
    view->setCurrentNode(n("new1bin.txt"));
    item("mnuInsertFile")->trigger();
    EXPECT_EQ(w->rich()->text(), QStringLiteral("<P>café €</P>"));
}

// A message box raised by a double click takes the release that ends the double click; the next
// click on a node is a click of its own all the same.
TEST_F(Pane, ClickAfterADoubleClickThatAskedIsNotLost)
{
    w->document()->setDirty(true);
    prompts.answerMessage(Prompts::Cancel); // "Save changes?" when the page is to be opened
    const QPoint page = at("new1index.htm");
    // The events of a double click as the window system delivers them.
    const auto doubleClick = [this](const QPoint &pos, bool finalRelease) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, pos);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pos);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(pos), view->viewport()->mapToGlobal(QPointF(pos)),
                        Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(view->viewport(), &dbl);
        if (finalRelease)
            QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, pos);
    };
    doubleClick(at("new1index.htm"), false); // the modal box received the release
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.unused().isEmpty());

    click("new1notes.txt");
    EXPECT_EQ(status().toStdString(), (QStringLiteral("File: ") + text + QStringLiteral("   Size: 1 meg(s)")).toStdString());

    // The release that ends a plain double click is still not a click: a folder opened by the
    // first click of it is not closed again.
    const bool wasExpanded = n("new1")->expanded;
    doubleClick(at("new1"), true);
    EXPECT_NE(n("new1")->expanded, wasExpanded);
}

TEST_F(Pane, UploadFilesAsksForTheServerFirstThenOpensThePublisherOnTheFolder)
{
    for (const char *key : {"new1index.htm", "new1notes.txt"})
        view->dropNode(n("new1publish"), QLatin1String(key), Qt::LeftButton, QPoint());
    ASSERT_EQ(n("new1publish")->children.size(), 2);
    view->setCurrentNode(n("new1publish"));

    // Without host, user and password: the message, then the options dialog on its Publish page.
    item("popUpload")->trigger();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Please fill out the remote information needed to upload these files"));
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Publish"));
    EXPECT_TRUE(w->findChildren<QWidget *>(QStringLiteral("publisher")).isEmpty());
    int shownPage = 0;
    QTimer::singleShot(200, [&] {
        auto *sheet = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_TRUE(sheet);
        shownPage = optionsPage();
        sheet->reject();
    });
    QTest::qWait(400);
    EXPECT_EQ(shownPage, 3);

    // With them: the publisher window, not modal, listing the folder's files, once the project's
    // links were checked (they hold no problem).
    settings().host = QStringLiteral("127.0.0.1");
    settings().userId = QStringLiteral("web");
    settings().password = QStringLiteral("secret");
    item("popUpload")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !w->findChildren<QWidget *>(QStringLiteral("publisher")).isEmpty(); },
                                10000));
    const QList<QWidget *> publishers = w->findChildren<QWidget *>(QStringLiteral("publisher"));
    ASSERT_EQ(publishers.size(), 1);
    EXPECT_FALSE(publishers.first()->isModal());
    auto *list = publishers.first()->findChild<QAbstractItemView *>(QStringLiteral("lPub"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 2);
    publishers.first()->close();
}

TEST_F(Pane, DropsOfFilesAndNodes)
{
    const QString dropped = writeFile(QStringLiteral("dropped.gif"), "GIF");
    view->dropFiles(n("new1publish"), {dropped});
    EXPECT_TRUE(n("new1dropped.gif")); // into the Publish folder's project
    view->dropFiles(n("import"), {writeFile(QStringLiteral("x.htm"), "")});
    EXPECT_FALSE(n("importx.htm"));
    view->dropFiles(n("new1"), {home()});
    EXPECT_EQ(n("new1")->children.size(), 5);

    // Left button within the project: moved.
    view->dropNode(n("new1sub1"), QStringLiteral("new1dropped.gif"), Qt::LeftButton, QPoint());
    EXPECT_TRUE(n("new1sub1dropped.gif"));
    EXPECT_FALSE(n("new1dropped.gif"));
    // Into the Publish folder, dropped on a file there: copied into its folder.
    view->dropNode(n("new1publish"), QStringLiteral("new1sub1dropped.gif"), Qt::LeftButton, QPoint());
    EXPECT_TRUE(n("new1publishdropped.gif"));
    view->dropNode(n("new1publishdropped.gif"), QStringLiteral("new1sub1dropped.gif"), Qt::LeftButton, QPoint());
    EXPECT_EQ(status(), QStringLiteral("File already Exists.. Copy Canceled"));
    EXPECT_TRUE(n("new1sub1dropped.gif"));

    // Right button: the drag popup, Move Here... by default inside one project.
    view->dropNode(n("new1"), QStringLiteral("new1sub1dropped.gif"), Qt::RightButton, QPoint(10, 10));
    QMenu *drag = view->dragPopup();
    EXPECT_TRUE(drag->isVisible());
    EXPECT_EQ(drag->defaultAction(), item("popMove"));
    drag->close();
    item("popMove")->trigger();
    EXPECT_TRUE(n("new1dropped.gif"));
    EXPECT_FALSE(n("new1sub1dropped.gif"));
    view->dropNode(n("import"), QStringLiteral("new1dropped.gif"), Qt::RightButton, QPoint(10, 10));
    EXPECT_EQ(drag->defaultAction(), item("popCopy"));
    drag->close();
    item("popCopy")->trigger();
    EXPECT_TRUE(n("importdropped.gif"));
    item("popCopy")->trigger();
    EXPECT_EQ(status(), QStringLiteral("File already exists... Copy Canceled"));
}

TEST_F(Pane, FilesFromTheFileManagerAreTakenAsCopies)
{
    const QString dropped = writeFile(QStringLiteral("from-desktop.png"), "PNG");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    const QPointF where = at("new1sub1");
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QDragMoveEvent move(where.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(view->currentIndex(), view->indexOf(n("new1sub1")));
    QDropEvent drop(where, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    // The file manager must never be told to move (and so delete) the user's file.
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(n("new1sub1from-desktop.png"));
    EXPECT_TRUE(QFile::exists(dropped));

    // Node data that did not come from this tree (another window of the program) names nothing
    // here: a left-button drop on Removed must not move this tree's node of that key.
    click("new1sub1");
    QMimeData foreign;
    foreign.setData(QLatin1String(ProjectView::kNodeMime), "new1notes.txt");
    const QPointF bin = at("trash");
    QDragEnterEvent enterForeign(bin.toPoint(), Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enterForeign);
    EXPECT_FALSE(enterForeign.isAccepted());
    QDropEvent dropForeign(bin, Qt::CopyAction | Qt::MoveAction, &foreign, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &dropForeign);
    EXPECT_TRUE(n("new1notes.txt"));
    EXPECT_FALSE(n("trashnotes.txt"));
}

TEST_F(Pane, NewFilesAndFolders)
{
    view->setCurrentNode(n("new1index.htm"));
    prompts.answerFile(path(QStringLiteral("site/fresh")));
    item("popNewhtml")->trigger();
    const QString fresh = path(QStringLiteral("site/fresh.htm"));
    EXPECT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(w->document()->currentFile(), fresh);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("fresh.htm - Tagwright *BETA*"));
    EXPECT_TRUE(n("new1fresh.htm"));

    // A new folder is selected and its label editor opens, so the user can type its name.
    item("popNewProject2")->trigger();
    const QModelIndex second = view->indexOf(n("new2"));
    EXPECT_EQ(view->currentIndex(), second);
    EXPECT_TRUE(view->indexWidget(second));
    view->setCurrentNode(n("new1notes.txt"));
    item("popNewSub2")->trigger(); // of the file's folder
    ProjectNode *sub = n("new1sub2");
    ASSERT_TRUE(sub);
    EXPECT_EQ(view->currentIndex(), view->indexOf(sub));
    EXPECT_TRUE(view->indexWidget(view->indexOf(sub)));
    item("popNewProject2")->trigger();
    EXPECT_EQ(n("new3")->text, QStringLiteral("New Project 3"));
    EXPECT_EQ(view->tree().topLevel().at(3)->key, QStringLiteral("new3"));
    EXPECT_EQ(view->tree().topLevel().last()->key, QStringLiteral("trash"));
    view->setCurrentNode(n("new2"));
    item("popRemoveProject")->trigger();
    EXPECT_EQ(n("new2")->text, QStringLiteral("New Project 3"));
    EXPECT_EQ(view->tree().projectCount(), 2);
}

class PaneStart : public test::TempHome
{
protected:
    // A store whose one project holds folders nested `depth` deep, the last holding one file.
    static QByteArray nestedStore(int depth)
    {
        QByteArray s = "[Settings]\r\nUserDefined=1\r\n[new1]\r\nTEXT=P\r\nChildren=1\r\n1=newa1\r\n";
        s.reserve(qsizetype(depth) * 64);
        for (int i = 1; i <= depth; ++i)
            s += "[newa" + QByteArray::number(i) + "]\r\nTEXT=f\r\nPARENT="
                 + (i == 1 ? QByteArray("new1") : "newa" + QByteArray::number(i - 1)) + "\r\nChildren=1\r\n1="
                 + (i < depth ? "newa" + QByteArray::number(i + 1) : QByteArray("/x/leaf.htm")) + "\r\n";
        return s;
    }
};

TEST_F(PaneStart, ABrokenStoreIsReportedAndKeptBeforeItIsOverwritten)
{
    const QByteArray broken = "[Settings]\r\nUserDefined=2\r\n[new1]\r\nTEXT=Mine\r\nChildren=1\r\n1=new1sub1\r\n"
                              "[new1sub1]\r\nPARENT=elsewhere\r\n[new2]\r\nTEXT=Not reached\r\n";
    writeFile(QStringLiteral("projects.dat"), broken);
    prompts.answerMessage(Prompts::Ok);
    {
        MainWindow w;
        w.startUp(QString());
        ASSERT_FALSE(prompts.asked.isEmpty());
        EXPECT_EQ(prompts.asked.first().caption, QStringLiteral("Load Error"));
        EXPECT_EQ(prompts.asked.first().style, Prompts::Information);
        EXPECT_TRUE(prompts.asked.first().text.startsWith(
            QLatin1String("An error occured while trying to load your project profile...")));
        auto *view = w.findChild<ProjectView *>(QStringLiteral("project"));
        EXPECT_EQ(view->model()->rowCount(), 3); // Recent Files, Mine, Removed
        // The copy is kept at once, and the status bar says so while the window is there to read.
        EXPECT_EQ(readFile(path(QStringLiteral("projects.dat.bak"))), broken);
        EXPECT_TRUE(w.findChild<QStatusBar *>(QStringLiteral("Status"))->currentMessage().contains(QLatin1String("projects.dat.bak"))) << w.findChild<QStatusBar *>(QStringLiteral("Status"))->currentMessage().toStdString();
        w.close();
    }
    EXPECT_EQ(readFile(path(QStringLiteral("projects.dat.bak"))), broken);
    EXPECT_TRUE(readFile(path(QStringLiteral("projects.dat"))).contains("UserDefined=1"));
}

// A store without projects gets "New Project 1", selected in the pane once the tree is shown.
TEST_F(PaneStart, AStoreWithoutProjectsGetsOneSelected)
{
    writeFile(QStringLiteral("projects.dat"), "[Settings]\r\nUserDefined=0\r\n");
    ProjectView view(nullptr, nullptr);
    view.CreateSpecialFolders();
    view.LoadProjectView();
    ProjectNode *project = view.tree().node(QStringLiteral("new1"));
    ASSERT_TRUE(project);
    EXPECT_EQ(view.model()->rowCount(view.indexOf(project)), 1); // its Publish folder
    EXPECT_EQ(view.currentIndex(), view.indexOf(project));
}

// When the copy cannot be made, the store is left as it is and the user is told, at start-up and
// when the save at shutdown is refused (a status bar text would vanish with the window).
TEST_F(PaneStart, AStoreThatCannotBeKeptIsNotOverwritten)
{
    const QByteArray broken = "[Settings]\r\nUserDefined=1\r\n[new1]\r\nTEXT=Mine\r\nChildren=1\r\n1=new1sub1\r\n"
                              "[new1sub1]\r\nPARENT=elsewhere\r\n";
    writeFile(QStringLiteral("projects.dat"), broken);
    QDir(home()).mkdir(QStringLiteral("projects.dat.bak")); // in the way of the copy
    prompts.answerMessage(Prompts::Ok);
    prompts.answerMessage(Prompts::Ok);
    {
        MainWindow w;
        w.startUp(QString());
        EXPECT_TRUE(w.findChild<QStatusBar *>(QStringLiteral("Status"))->currentMessage().contains(QLatin1String("could not be copied"))) << w.findChild<QStatusBar *>(QStringLiteral("Status"))->currentMessage().toStdString();
        w.close();
    }
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(prompts.asked.at(1).text.startsWith(QLatin1String("The project profile could not be saved")));
    EXPECT_EQ(prompts.asked.at(1).style, Prompts::Exclamation);
    EXPECT_EQ(readFile(path(QStringLiteral("projects.dat"))), broken);
}

} // namespace

namespace {
// A chain of 20,000 folders, each inside the one before, loads, shows and saves.
TEST_F(PaneStart, DeeplyNestedStoreLoadsShowsAndSaves)
{
    writeFile(QStringLiteral("projects.dat"), nestedStore(20000));
    ProjectView view(nullptr, nullptr);
    view.CreateSpecialFolders();
    view.LoadProjectView();
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(view.tree().size(), 20000 + 4);
    const QModelIndex leaf = view.indexOf(view.tree().node(QStringLiteral("newa20000leaf.htm")));
    ASSERT_TRUE(leaf.isValid());
    EXPECT_EQ(leaf.parent(), view.indexOf(view.tree().node(QStringLiteral("newa20000"))));
    view.SaveProjectView();
    view.CreateSpecialFolders();
    view.LoadProjectView();
    EXPECT_EQ(view.tree().size(), 20000 + 4);
}
} // namespace

namespace {
// Folders nested 300,000 deep: loaded from the store, shown, and destroyed with the pane as at
// exit; built node by node, removed, and cleared. Deleting tree items recursively would run out
// of stack.
TEST_F(PaneStart, NestingDeeperThanTheStackIsTakenDownSafely)
{
    constexpr int kDepth = 300000;
    writeFile(QStringLiteral("projects.dat"), nestedStore(kDepth));
    {
        ProjectView view(nullptr, nullptr);
        view.CreateSpecialFolders();
        view.LoadProjectView();
        view.resize(300, 300);
        view.show();
        QApplication::processEvents();
        ASSERT_EQ(view.tree().size(), kDepth + 4);
    }
    {
        ProjectView view(nullptr, nullptr);
        view.CreateSpecialFolders();
        ProjectTree &tree = view.tree();
        const auto chain = [&tree](const QString &top) {
            ProjectNode *n = tree.add(tree.removedFolder(), ProjectTree::Previous, top, top, ProjectNodeKind::Folder);
            for (int i = 1; i < kDepth; ++i)
                n = tree.add(n, ProjectTree::Child, top + QString::number(i), QStringLiteral("f"), ProjectNodeKind::Folder);
        };
        chain(QStringLiteral("new1"));
        const QModelIndex deepest = view.indexOf(tree.node(QStringLiteral("new1") + QString::number(kDepth - 1)));
        ASSERT_TRUE(deepest.isValid());
        EXPECT_EQ(view.model()->rowCount(deepest.parent()), 1);
        tree.remove(tree.node(QStringLiteral("new11")));
        EXPECT_EQ(view.model()->rowCount(view.indexOf(tree.node(QStringLiteral("new1")))), 0);
        chain(QStringLiteral("new2"));
        view.CreateSpecialFolders();
        EXPECT_EQ(view.model()->rowCount(), 2);
    }
}
} // namespace
