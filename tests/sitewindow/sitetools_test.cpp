#include "support/docgen.h"
#include "support/windowtest.h"

#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "projects/projecttree.h"
#include "projects/projectview.h"
#include "sitewindow/replaceinfiles.h"
#include "sitewindow/sitetools.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

namespace tw {
namespace {


// A project whose Publish folder holds a page with a broken picture (by letter case) on line 9 and
// a missing page on line 10, beside a page that is in order.
class SiteToolsWindow : public test::WindowTest
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        index = writeFile(QStringLiteral("site/index.html"),
                          test::wellFormedPage("<p><a href=\"about.html\">about</a></p>\n<p><img src=\"Logo.GIF\" alt=\"\"></p>\n"
                               "<p><a href=\"gone.html\">gone</a></p>"));
        about = writeFile(QStringLiteral("site/about.html"), test::wellFormedPage("<p><a href=\"index.html\">home</a></p>"));
        writeFile(QStringLiteral("site/logo.gif"), "GIF89a");
        writeFile(QStringLiteral("projects.dat"),
                  "[Settings]\r\nimport=0\r\ntrash=0\r\nUserDefined=1\r\n[new1]\r\nChildren=1\r\nTEXT=My Site\r\n"
                  "1=new1publish\r\n[new1publish]\r\nChildren=2\r\nTEXT=Publish\r\nPARENT=new1\r\n1="
                      + index.toUtf8() + "\r\n2=" + about.toUtf8() + "\r\n");
        startWindow(true);
        view = w->findChild<ProjectView *>(QStringLiteral("project"));
        tools = w->findChild<SiteTools *>();
        ASSERT_TRUE(view && tools);
    }
    // Runs a popup item on the node with key `key` and waits for the list.
    void runOn(const char *key, const char *item)
    {
        QSignalSpy finished(tools, &SiteTools::finished);
        view->setCurrentNode(view->tree().node(QLatin1String(key)));
        view->findChild<QAction *>(QLatin1String(item))->trigger();
        ASSERT_TRUE(finished.wait(30000));
    }
    QString cell(int row, int column) const
    {
        return tools->list()->model()->index(row, column).data().toString();
    }

    QString index, about;
    ProjectView *view = nullptr;
    SiteTools *tools = nullptr;
};

TEST_F(SiteToolsWindow, CheckLinksListsTheProblemsAndADoubleClickOpensThePageThere)
{
    runOn("new1publish", "popCheckLinks"); // any folder of the project checks the whole project
    ASSERT_TRUE(tools->dock()->isVisible());
    QStringList rows;
    for (int r = 0; r < tools->findings().rowCount(); ++r) {
        const SiteFinding &f = tools->findings().findings().at(r);
        if (f.severity != SiteFinding::Severity::Info)
            rows << QStringLiteral("%1:%2 %3").arg(QFileInfo(f.file).fileName()).arg(f.line).arg(f.reference);
    }
    EXPECT_EQ(rows, (QStringList{QStringLiteral("index.html:9 Logo.GIF"), QStringLiteral("index.html:10 gone.html")}));
    EXPECT_TRUE(tools->dock()->windowTitle().contains(QLatin1String("2 error(s)"))) << tools->dock()->windowTitle().toStdString();

    // The missing page's row: the page opens with the caret at the reference's line.
    int row = 0;
    while (row < tools->findings().rowCount() && tools->findings().findings().at(row).line != 10)
        ++row;
    ASSERT_LT(row, tools->findings().rowCount());
    emit tools->list()->activated(tools->list()->model()->index(row, 0));
    EXPECT_EQ(QFileInfo(w->document()->currentFile()), QFileInfo(index));
    EXPECT_EQ(rich->lineFromChar(rich->selStart()), 9);
}

TEST_F(SiteToolsWindow, ValidationListsMarkupErrorsOfTheProjectAndOfTheOpenPage)
{
    writeFile(QStringLiteral("site/about.html"), test::wellFormedPage("<p><a href=\"index.html\">home</p>\n<blink>x</blink>"));
    runOn("new1", "popValidateProject");
    bool aboutListed = false, indexListed = false;
    for (const SiteFinding &f : tools->findings().findings()) {
        aboutListed |= QFileInfo(f.file) == QFileInfo(about);
        indexListed |= QFileInfo(f.file) == QFileInfo(index) && f.severity == SiteFinding::Severity::Error;
    }
    EXPECT_TRUE(aboutListed);
    EXPECT_FALSE(indexListed);

    // The page in the editor, as it is there, unsaved.
    setMarked(QStringLiteral("[]") + QString::fromUtf8(test::wellFormedPage("<p>fine</p>")));
    QSignalSpy finished(tools, &SiteTools::finished);
    action("mnuValidatePage")->trigger();
    ASSERT_TRUE(finished.wait(30000));
    int errors = 0;
    for (const SiteFinding &f : tools->findings().findings())
        errors += f.severity == SiteFinding::Severity::Error;
    EXPECT_EQ(errors, 0);
    setMarked(QStringLiteral("[]<p><b>unclosed</p>\n<blink>x</blink>"));
    action("mnuValidatePage")->trigger();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_GT(tools->findings().rowCount(), 0);
}

// Before an upload the links are checked: with problems in the pages to be sent nothing is sent
// unless the user says so.
TEST_F(SiteToolsWindow, AnUploadWithBrokenLinksAsksFirst)
{
    QSignalSpy finished(tools, &SiteTools::finished);
    prompts.answerMessage(1); // Cancel
    view->setCurrentNode(view->tree().node(QStringLiteral("new1publish")));
    emit view->uploadRequested({{index, QIcon()}, {about, QIcon()}});
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked.first().kind, QStringLiteral("choice"));
    EXPECT_TRUE(prompts.asked.first().text.contains(QLatin1String("2 link problem(s)"))) << prompts.asked.first().text.toStdString();
    EXPECT_TRUE(tools->dock()->isVisible());
    EXPECT_FALSE(w->findChild<QWidget *>(QStringLiteral("publisher")));

    prompts.answerMessage(0); // Upload Anyway: the publisher opens, nothing is sent before its button
    emit view->uploadRequested({{index, QIcon()}, {about, QIcon()}});
    ASSERT_TRUE(finished.wait(30000));
    QWidget *publisher = w->findChild<QWidget *>(QStringLiteral("publisher"));
    ASSERT_TRUE(publisher);
    publisher->close();
}

// Replace across the project: the page on disk changes byte for byte where the hits are, the page
// open in the editor changes in the editor as one undoable step, and Undo puts the disk back.
TEST_F(SiteToolsWindow, ReplaceInProjectChangesFilesAndTheOpenPageInTheEditor)
{
    ASSERT_TRUE(w->document()->PutFile(about));
    const QByteArray indexBefore = readFile(index);
    view->setCurrentNode(view->tree().node(QStringLiteral("new1")));
    action("popReplaceInProject")->trigger();
    auto *dialog = w->findChild<ReplaceInFiles *>();
    ASSERT_TRUE(dialog);
    QSignalSpy finished(dialog, &ReplaceInFiles::finished);
    dialog->findChild<QLineEdit *>(QStringLiteral("txtFind"))->setText(QStringLiteral("<p>"));
    dialog->findChild<QLineEdit *>(QStringLiteral("txtReplace"))->setText(QStringLiteral("<p class=\"x\">"));
    dialog->find();
    ASSERT_TRUE(finished.wait(30000));
    auto *hits = dialog->findChild<QTreeWidget *>(QStringLiteral("lstHits"));
    ASSERT_EQ(hits->topLevelItemCount(), 4); // three in index.html, one in about.html

    dialog->replaceAll();
    ASSERT_TRUE(finished.wait(30000));
    QByteArray expected = indexBefore;
    expected.replace("<p>", "<p class=\"x\">");
    EXPECT_EQ(readFile(index), expected);
    // The open page: changed in the editor, not on disk, and one undo takes it back.
    EXPECT_EQ(readFile(about), test::wellFormedPage("<p><a href=\"index.html\">home</a></p>"));
    EXPECT_TRUE(rich->documentBytes().contains("<p class=\"x\"><a href"));
    rich->undo();
    EXPECT_FALSE(rich->documentBytes().contains("class="));

    dialog->undoReplace();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(readFile(index), indexBefore);
    dialog->close();
}

// Tidy Page: the editor's page cleaned as one undoable change; a page tidy cannot repair stays.
TEST_F(SiteToolsWindow, TidyPageIsOneUndoableChange)
{
    const QString messy = QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p><b>bold</p>\n</body></html>\n");
    setMarked(QStringLiteral("[]") + messy);
    action("mnuTidyPage")->trigger();
    const QString tidied = QString::fromUtf8(rich->documentBytes());
    EXPECT_NE(tidied, messy);
    EXPECT_TRUE(tidied.contains(QLatin1String("</b></p>"))) << tidied.toStdString();
    rich->undo();
    EXPECT_EQ(QString::fromUtf8(rich->documentBytes()), messy);

    // An element tidy does not know is an error it will not repair: the page stays, and why is said.
    const QString broken = QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p><foo>x</foo></p>\n</body></html>\n");
    setMarked(QStringLiteral("[]") + broken);
    prompts.asked.clear();
    action("mnuTidyPage")->trigger();
    EXPECT_EQ(QString::fromUtf8(rich->documentBytes()), broken);
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked.first().caption, QStringLiteral("Tidy Page"));
}

} // namespace
} // namespace tw
