// The live preview: what a start with the pane hidden costs beside a start without it, the engine's
// first showing, a key's way to the updated pane on a 100 KB and a 2 MB page, and the longest stall
// of the editor's thread while a 10 MB page is shown again and again.
#include "benchsupport.h"

#include "platform/editorcontrol.h"
#include "preview/livepreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tw;

namespace {

bool engineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

struct Window
{
    explicit Window(bool withPreview, const QString &page)
    {
        auto *layout = new QHBoxLayout(&widget);
        editor = new EditorControl(&widget);
        layout->addWidget(editor);
        if (withPreview) {
            preview = new LivePreview(editor, [page] { return page; }, &widget);
            preview->hide();
            layout->addWidget(preview);
        }
        widget.resize(1000, 700);
    }
    QWidget widget;
    EditorControl *editor = nullptr;
    LivePreview *preview = nullptr;
};

// Showing a window with the editor (and the hidden pane) until it has painted.
double startSeconds(bool withPreview, const QString &page)
{
    return bench::seconds([&] {
        Window w(withPreview, page);
        w.editor->setDocumentBytes(bench::generateHtml(20 * 1024));
        w.widget.show();
        w.widget.repaint();
        QApplication::processEvents();
    });
}

// The editor's thread is measured by a timer that wants to run every 2 ms: the longest gap between
// its runs is the longest time the window could not answer a key.
class StallMeter
{
public:
    StallMeter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_clock.isValid())
                m_worst = std::max(m_worst, m_clock.nsecsElapsed() / 1e6);
            m_clock.restart();
        });
        m_timer.start(2);
    }
    double worstMs() const { return m_worst; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_worst = 0;
};

// From a key in the middle of the page to the pane showing the page with it.
double keyToPreviewMs(Window &w, const QByteArray &page, int rounds)
{
    w.editor->setDocumentBytes(page);
    QSignalSpy shown(w.preview, &LivePreview::pageShown);
    w.preview->updateNow();
    shown.wait(60000);
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        shown.clear();
        w.editor->setCursorPosition(w.editor->lines() / 2, 0);
        QElapsedTimer t;
        t.start();
        QTest::keyClick(w.editor, Qt::Key_X);
        if (!shown.wait(60000))
            return -1;
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.htm"));
    // The generated pages show "pic.gif" once a block: it is there, as on a real site.
    QFile picture(dir.filePath(QStringLiteral("pic.gif")));
    if (picture.open(QIODevice::WriteOnly))
        picture.write(QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"));
    picture.close();
    if (argc > 1)
        LivePreview::setEngineLocation(QString::fromLocal8Bit(argv[1]));
    else
        LivePreview::setEngineLocation(QStringLiteral(TAGWRIGHT_PREVIEW_ENGINE));

    std::printf("== starting with the pane hidden\n");
    startSeconds(true, page); // the first window pays for fonts and styles
    std::vector<double> with, without;
    for (int i = 0; i < 7; ++i) {
        without.push_back(startSeconds(false, page));
        with.push_back(startSeconds(true, page));
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    bench::compare("window shown, preview pane hidden", with[3] * 1e3, "ms", "without the pane", without[3] * 1e3,
                   "<= 1.05x");
    bench::report("web engine loaded at such a start (1 = yes)", engineMapped() ? 1 : 0, "");

    Window w(true, page);
    w.widget.show();
    QApplication::processEvents();
    w.editor->setDocumentBytes(bench::generateHtml(20 * 1024));
    QSignalSpy shown(w.preview, &LivePreview::pageShown);
    const double first = bench::seconds([&] {
        w.preview->show();
        shown.wait(60000);
    });
    if (!w.preview->engine()) {
        std::printf("  the engine could not be loaded: %s\n", qPrintable(w.preview->engineProblem()));
        return 1;
    }
    bench::report("first showing of the pane, engine started", first * 1e3, "ms");

    std::printf("== a key to the updated pane (the pane waits %d ms for the typing to pause)\n", LivePreview::kPauseMs);
    bench::report("100 KB page: key to updated preview", keyToPreviewMs(w, bench::generateHtml(100 * 1024), 7), "ms",
                  "<= 300 ms");
    bench::report("2 MB page: key to updated preview", keyToPreviewMs(w, bench::generateHtml(2 * 1024 * 1024), 5), "ms");

    std::printf("== the editor's thread while a 10 MB page is shown again\n");
    const QByteArray big = bench::generateHtml(10 * 1024 * 1024);
    w.editor->setDocumentBytes(big);
    w.preview->updateNow();
    shown.wait(120000);
    double worst = 0;
    {
        StallMeter meter;
        for (int i = 0; i < 3; ++i) {
            shown.clear();
            w.editor->setCursorPosition(w.editor->lines() / 2, 0);
            QTest::keyClick(w.editor, Qt::Key_X);
            shown.wait(120000);
        }
        worst = meter.worstMs();
    }
    // A key alone, for reference: what the editor itself takes on this page.
    double keyAlone = 0;
    {
        StallMeter meter;
        for (int i = 0; i < 3; ++i) {
            w.preview->hide();
            QTest::keyClick(w.editor, Qt::Key_X);
            QTest::qWait(300);
        }
        keyAlone = meter.worstMs();
    }
    bench::compare("10 MB page: longest stall while the preview updates", worst, "ms", "the same keys, pane hidden",
                   keyAlone);
    return 0;
}
