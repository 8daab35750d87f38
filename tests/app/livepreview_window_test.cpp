#include "app/mainwindow.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "preview/livepreview.h"
#include "preview/previewengine.h"
#include "settings/settings.h"
#include "support/previewscript.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

namespace tw {
namespace {

class LivePreviewWindowTest : public test::WindowTest
{
protected:
    void SetUp() override
    {
        LivePreview::setEngineLocation(QStringLiteral(TAGWRIGHT_PREVIEW_ENGINE));
        startInSetUp = false;
        WindowTest::SetUp();
    }

    QVariant evaluate(const QString &script) { return test::evaluateInPreview(livePreview()->engine(), script); }

    bool eventually(const QString &script)
    {
        return test::eventuallyInPreview([this] { return livePreview()->engine(); }, script);
    }
};

TEST_F(LivePreviewWindowTest, F12ShowsThePaneWhichComesBackWithItsWidth)
{
    writeFile(QStringLiteral("site/index.htm"), "<html><body>\n<h1>Home</h1>\n<p id=p1>first</p>\n"
                                                "<p><a id=go href=\"about.htm\">About</a></p>\n</body></html>\n");
    writeFile(QStringLiteral("site/about.htm"), "<p>About us</p>\n");
    startWindow(true, path(QStringLiteral("site/index.htm")));
    // A start with the pane hidden does not load its engine.
    EXPECT_TRUE(livePreview()->isHidden());
    EXPECT_EQ(livePreview()->engine(), nullptr);

    QTest::keyClick(rich, Qt::Key_F12);
    ASSERT_TRUE(livePreview()->isVisible());
    EXPECT_TRUE(action("mnuLivePreview")->isChecked());
    EXPECT_TRUE(action("tbLivePreview")->isChecked());
    ASSERT_NE(livePreview()->engine(), nullptr) << livePreview()->engineProblem().toStdString();
    ASSERT_TRUE(eventually("document.getElementById('p1') && document.getElementById('p1').textContent == 'first'"));
    // The editor gives up the room the pane takes.
    EXPECT_LE(rich->geometry().right(), livePreview()->geometry().left());
    // Typing stays in the editor while the pane follows it.
    rich->setFocus();
    QSignalSpy shown(livePreview(), &LivePreview::pageShown);
    QTest::keyClicks(rich, QStringLiteral("<b>x</b>"));
    ASSERT_TRUE(shown.wait(20000));
    QTest::qWait(100);
    EXPECT_EQ(QApplication::focusWidget(), rich);

    // A click in the pane puts the caret on the element's line.
    QTest::qWait(300);
    evaluate("document.getElementById('p1').click()");
    auto caretLine = [this] {
        int line = -1, index = -1;
        rich->getCursorPosition(&line, &index);
        return line;
    };
    for (QDeadlineTimer d(10000); !d.hasExpired() && caretLine() != 2;)
        QTest::qWait(20);
    EXPECT_EQ(caretLine(), 2);

    // A link to another page of the site opens it in the editor, after the usual question about
    // the typed changes: not saved here.
    prompts.answerMessage(Prompts::No);
    evaluate("document.getElementById('go').click()");
    for (QDeadlineTimer d(10000); !d.hasExpired() && !rich->text().contains(QLatin1String("About us"));)
        QTest::qWait(20);
    EXPECT_TRUE(rich->text().contains(QLatin1String("About us")));
    EXPECT_TRUE(eventually("document.body.textContent.indexOf('About us') >= 0"));

    // Its width is the one it was given, not what a narrow window once left it.
    const int width = livePreview()->width();
    EXPECT_GT(width, 300);
    w->close();
    EXPECT_TRUE(settings().window.previewVisible);
    startWindow(true);
    EXPECT_TRUE(livePreview()->isVisible());
    EXPECT_NEAR(livePreview()->width(), width, 2);
    // F12 again hides it, and so it stays.
    QTest::keyClick(rich, Qt::Key_F12);
    EXPECT_TRUE(livePreview()->isHidden());
    w->close();
    startWindow(true);
    EXPECT_TRUE(livePreview()->isHidden());
}

TEST_F(LivePreviewWindowTest, AnUntitledPageIsShownAndClickedWithoutQuestions)
{
    // Shown as a page of the data folder, so a picture there shows.
    writeFile(QStringLiteral("dot.gif"), test::kPixelGif);
    startWindow(true);
    setMarked(QStringLiteral("<p>one</p>\n<p id=two>two</p>\n<img id=dot src=\"dot.gif\">[]"));
    QTest::keyClick(rich, Qt::Key_F12);
    ASSERT_NE(livePreview()->engine(), nullptr);
    ASSERT_TRUE(eventually("document.getElementById('two') != null"));
    EXPECT_TRUE(eventually("document.getElementById('dot').complete && document.getElementById('dot').naturalWidth > 0"));
    QTest::qWait(300);
    // An unexpected question about saving would fail the test.
    evaluate("document.getElementById('two').click()");
    int line = -1, index = -1;
    for (QDeadlineTimer d(10000); !d.hasExpired() && line != 1; QTest::qWait(20))
        rich->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
}

} // namespace
} // namespace tw
