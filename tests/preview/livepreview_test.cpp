/*
 * Tests the live preview pane against a real preview engine, with an editor and the pane placed
 * side by side in one window. Each test uses open() to load text into the editor and waits for
 * pageShown, then asks the engine questions through evaluate() and eventually(). The cases cover
 * links and images resolved from the page's folder, refused permissions, very large pages, keeping
 * the scroll position, mapping between clicks and the caret, link handling, and pages that hang or
 * flood.
 */
#include "platform/editorcontrol.h"
#include "preview/livepreview.h"
#include "preview/previewengine.h"
#include "support/previewscript.h"
#include "support/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace tw {
namespace {

// The editor and the pane in one window, as the program places them.
class LivePreviewTest : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // The engine location is a class-wide setting, and it is given here before the pane below
        // is constructed.
        LivePreview::setEngineLocation(QStringLiteral(TAGWRIGHT_PREVIEW_ENGINE));
        window.resize(900, 600);
        auto *layout = new QHBoxLayout(&window);
        editor = new EditorControl(&window);
        // The lambda reads pagePath each time it is called, so the pane picks up whatever open()
        // or a test assigns later rather than the value at construction.
        preview = new LivePreview(editor, [this] { return pagePath; }, &window);
        layout->addWidget(editor);
        layout->addWidget(preview);
    }

    // Shows the pane with `html` as the editor's text, as the page `name` of the temporary home.
    void open(const QByteArray &html, const QString &name = QStringLiteral("page.html"))
    {
        // The path is set before the text so that the update triggered below already sees the new
        // page's folder.
        pagePath = path(name);
        editor->setDocumentBytes(html);
        // The spy is made before the update is triggered, so a pageShown that fires quickly is
        // still recorded.
        QSignalSpy shown(preview, &LivePreview::pageShown);
        // The first open shows the window, which brings about the first load. Later opens ask the
        // pane to reload.
        if (window.isVisible())
            preview->pageChanged();
        else
            window.show();
        // The engine can be missing, for example if it fails to start. The stated problem is then
        // printed instead of waiting twenty seconds in vain.
        ASSERT_TRUE(preview->engine()) << preview->engineProblem().toStdString();
        ASSERT_TRUE(shown.wait(20000)) << "the page was never shown";
    }

    // Types into the editor as keys would, and waits for the pane to catch up.
    void typeAndWait(int position, const QByteArray &text)
    {
        QSignalSpy shown(preview, &LivePreview::pageShown);
        // Only Scintilla's insert is used and the pane is never called directly, so this checks
        // that the pane follows edits on its own.
        editor->SendScintilla(QsciScintilla::SCI_INSERTTEXT, position, text.constData());
        ASSERT_TRUE(shown.wait(20000)) << "the pane did not follow the typing";
    }

    // EXPECT rather than ASSERT, so a missing answer is reported but the caller still gets a
    // result, which is then an empty QVariant.
    QVariant evaluate(const QString &script)
    {
        bool answered = false;
        const QVariant result = test::evaluateInPreview(preview->engine(), script, &answered);
        EXPECT_TRUE(answered) << "no answer to " << script.toStdString();
        return result;
    }

    bool eventually(const QString &script)
    {
        // The engine is fetched again on each try, so a replaced engine is still the one that gets
        // asked.
        return test::eventuallyInPreview([this] { return preview->engine(); }, script);
    }

    // The signal may come while a script's answer is awaited, before the wait.
    static bool arrives(QSignalSpy &spy) { return !spy.isEmpty() || spy.wait(10000); }

    QWidget window;
    EditorControl *editor = nullptr;
    LivePreview *preview = nullptr;
    QString pagePath;
};


TEST_F(LivePreviewTest, ShowsTheUnsavedTextWithThePagesFolderAsItsBase)
{
    writeFile(QStringLiteral("pics/dot.gif"), test::kPixelGif);
    writeFile(QStringLiteral("site.css"), "p { color: rgb(1, 2, 3); }");
    // Not what the file holds: the editor's text is what is shown. Its charset claim is not
    // believed either: the text is the editor's UTF-8.
    writeFile(QStringLiteral("page.html"), "<p id=t>saved</p>");
    // The editor holds UTF-8 bytes for "été" even though the meta tag claims Latin-1. The text
    // check below therefore fails if that claim is honoured.
    open("<html><head><meta charset=\"iso-8859-1\"><link rel=stylesheet href=\"site.css\"></head>"
         "<body><p id=t>unsaved \xC3\xA9t\xC3\xA9</p><img id=i src=\"pics/dot.gif\"></body></html>");
    EXPECT_EQ(evaluate("document.getElementById('t').textContent").toString(), QString::fromUtf8("unsaved \u00e9t\u00e9"));
    // The image loads asynchronously, so this polls. A naturalWidth above zero shows that
    // pics/dot.gif was found relative to the page's folder.
    EXPECT_TRUE(eventually("document.getElementById('i').complete && document.getElementById('i').naturalWidth > 0"));
    EXPECT_EQ(evaluate("getComputedStyle(document.getElementById('t')).color").toString(), "rgb(1, 2, 3)");

    // The window is activated and the editor focused first, so the focus check at the end means
    // something.
    window.activateWindow();
    editor->setFocus();
    // "typed, " is inserted at the byte offset of "unsaved", which turns the paragraph into
    // "typed, unsaved été".
    typeAndWait(editor->documentBytes().indexOf("unsaved"), "typed, ");
    EXPECT_EQ(evaluate("document.getElementById('t').textContent").toString(), QString::fromUtf8("typed, unsaved \u00e9t\u00e9"));
    // The pane's loads leave the keyboard where it was.
    QTest::qWait(200);
    EXPECT_EQ(QApplication::focusWidget(), editor);
}

TEST_F(LivePreviewTest, PermissionRequestsAreRefused)
{
    open("<p>asks</p><script>"
         "navigator.geolocation.getCurrentPosition(function () { window.located = 'yes'; },"
         "                                         function (e) { window.located = 'refused ' + e.code; });"
         "Notification.requestPermission().then(function (p) { window.notify = p; });"
         "</script>");
    EXPECT_TRUE(eventually("window.located !== undefined && window.notify !== undefined"));
    EXPECT_EQ(evaluate("window.located").toString(), "refused 1");
    EXPECT_EQ(evaluate("window.notify").toString(), "denied");
}

TEST_F(LivePreviewTest, APageBeyondTheInlineLimitIsShownWhole)
{
    QByteArray html = "<html><body>";
    // The page grows past 3 MiB (3,145,728 bytes) in whole paragraphs. The marked last paragraph
    // is added only after that.
    while (html.size() < 3 * 1024 * 1024)
        html += "<p>a line of the long page, to make it larger than two megabytes</p>\n";
    html += "<p id=last>the end</p></body></html>";
    open(html);
    // The ternary returns '' when the last element is absent, so a truncated page shows up as a
    // clear mismatch rather than a script error.
    EXPECT_EQ(evaluate("document.getElementById('last') ? document.getElementById('last').textContent : ''").toString(),
              "the end");
}

TEST_F(LivePreviewTest, AnUpdateKeepsTheScrollPosition)
{
    QByteArray html = "<html><body>";
    for (int i = 0; i < 400; ++i)
        html += "<p>paragraph " + QByteArray::number(i) + "</p>\n";
    html += "</body></html>";
    open(html);
    // Paragraph 3 lies near the top, so an edit there alters content above the 1500-pixel scroll
    // point.
    evaluate("window.scrollTo(0, 1500)");
    ASSERT_TRUE(eventually("window.scrollY == 1500"));
    // The pane learns where it is scrolled to from the engine, which reports it after drawing.
    QTest::qWait(300);
    // The '<' in the search makes it match "paragraph 3" exactly, not "paragraph 30" or "paragraph
    // 300".
    typeAndWait(editor->documentBytes().indexOf("paragraph 3<"), "a ");
    EXPECT_TRUE(eventually("document.body.textContent.indexOf('a paragraph 3') >= 0"));
    EXPECT_TRUE(eventually("window.scrollY == 1500")) << evaluate("window.scrollY").toInt();
}

TEST_F(LivePreviewTest, ClicksAndTheCaretFindEachOther)
{
    QByteArray html = "<html><body>\n<ul>\n";
    for (int i = 0; i < 200; ++i)
        html += "<li id=l" + QByteArray::number(i) + ">item " + QByteArray::number(i) + "</li>\n";
    html += "</ul></body></html>\n";
    open(html);
    ASSERT_TRUE(eventually("document.getElementsByTagName('li').length == 200"));
    QTest::qWait(200); // the element map is built off the window's thread

    QSignalSpy clicked(preview, &LivePreview::sourceLineClicked);
    evaluate("document.getElementById('l57').click()");
    ASSERT_TRUE(arrives(clicked));
    EXPECT_EQ(clicked.first().first().toInt(), 2 + 57);

    // The caret far down the list brings its item into view.
    ASSERT_TRUE(eventually("window.scrollY == 0"));
    editor->setCursorPosition(2 + 180, 3);
    EXPECT_TRUE(eventually("(function () { var r = document.getElementById('l180').getBoundingClientRect();"
                           " return r.top >= 0 && r.bottom <= window.innerHeight; })()"));
}

TEST_F(LivePreviewTest, LinksLeaveThePaneWhereItIs)
{
    writeFile(QStringLiteral("other page.html"), "<p>other</p>");
    open("<a id=local href=\"other%20page.html#part\">local</a> <a id=web href=\"https://example.invalid/x?y=1\">web</a>"
         " <a id=same href=\"#here\">same</a><p id=here>here</p>");
    // The address is captured before any click, so that later navigation attempts can be compared
    // against it.
    const QString shownAt = evaluate("location.href").toString();
    QSignalSpy pages(preview, &LivePreview::pageLinkActivated);
    QSignalSpy addresses(preview, &LivePreview::addressActivated);

    evaluate("document.getElementById('local').click()");
    ASSERT_TRUE(arrives(pages));
    // The %20 is decoded and the #part fragment is dropped, which leaves the plain path of "other
    // page.html" in the temporary home.
    EXPECT_EQ(pages.first().first().toString(), path(QStringLiteral("other page.html")));
    evaluate("document.getElementById('web').click()");
    ASSERT_TRUE(arrives(addresses));
    EXPECT_EQ(addresses.first().first().toUrl(), QUrl("https://example.invalid/x?y=1"));
    // Both ways of leaving are tried in one script. Neither may change what the pane shows.
    evaluate("location.href = 'https://example.invalid/'; window.open('https://example.invalid/')");
    QTest::qWait(300);
    EXPECT_EQ(evaluate("location.href").toString(), shownAt);
    // The element is still readable, which shows the same document is still loaded, not a blank
    // replacement.
    EXPECT_EQ(evaluate("document.getElementById('here').textContent").toString(), "here");
}

TEST_F(LivePreviewTest, BadPagesNeitherFreezeTheEditorNorStopThePane)
{
    // Each page misbehaves; the window keeps handling its events, and the next text shows.
    const QByteArray pages[] = {
        "<p>loop</p><script>for (;;) {}</script>",
        "<p>alerts</p><script>for (var i = 0; i < 100000; ++i) alert(i); confirm('x'); prompt('y')</script>",
        "<p>windows</p><script>for (var i = 0; i < 1000; ++i) window.open('about:blank', 'w' + i)</script>",
    };
    for (const QByteArray &page : pages) {
        SCOPED_TRACE(page.constData());
        pagePath = path(QStringLiteral("bad.html"));
        editor->setDocumentBytes(page);
        if (!window.isVisible())
            window.show();
        // Shown once, then reloaded explicitly, because the editor's text was replaced without any
        // typing.
        preview->pageChanged();
        ASSERT_TRUE(preview->engine());
        // The window's own timers keep running while the page does its worst.
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(20);
        QTest::qWait(2500);
        // At 20 ms a tick, 2.5 s allows about 125 ticks. More than 10 shows the window's event
        // loop was not held up by the page.
        EXPECT_GT(ticks, 10);

        QSignalSpy shown(preview, &LivePreview::pageShown);
        editor->setDocumentBytes("<p id=ok>fine again</p>");
        // updateNow is used instead of waiting for the editor change, so the recovery does not
        // depend on the pane's own timing.
        preview->updateNow();
        ASSERT_TRUE(shown.wait(20000));
        EXPECT_TRUE(eventually("document.getElementById('ok') != null"));
    }
}

} // namespace
} // namespace tw
