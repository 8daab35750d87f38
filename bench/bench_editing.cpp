// Editing large documents: Upper Case over a whole document against a plain read and write of
// the same bytes, and typing into one very long line against typing into a short one.
#include "app/mainwindow.h"
#include "benchapp.h"
#include "benchsupport.h"
#include "document/documentsession.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tw;

namespace {

void benchUpperCase(MainWindow &window, const QString &dir, qint64 megabytes)
{
    std::printf("== Upper Case over the whole of %lld MB\n", megabytes);
    EditorControl *rich = window.rich();
    {
        // The page is lowercased, so Upper Case has letters to change and the "paragraph" check
        // afterwards can tell. The inner block frees this copy once the editor holds the bytes.
        const QByteArray doc = bench::generateHtml(megabytes << 20).toLower();
        rich->setDocumentBytes(doc);
    }
    const qint64 size = rich->documentByteLength();
    const QString path = QDir(dir).filePath(QStringLiteral("plain.htm"));
    // Writes the editor's bytes to a file and reads them back. back is kept only to force a full
    // read of the file.
    const double plain = bench::seconds([&] {
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(rich->documentView().toByteArray());
        out.close();
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        const QByteArray back = in.readAll();
    });
    QFile::remove(path);

    // Everything is selected, so the action upper-cases the whole document.
    rich->selectAll();
    // The action is found by its object name and triggered the way a menu click would trigger it.
    QAction *upper = window.findChild<QAction *>(QStringLiteral("mnuUpperCase"));
    const qint64 before = bench::rssKb();
    bench::resetPeak();
    const double t = bench::seconds([&] { upper->trigger(); });
    const qint64 peak = bench::peakKb();
    const QByteArrayView after = rich->documentView();
    // After Upper Case, the lowercase word "paragraph" should be gone everywhere in the document.
    const bool upperDone = !after.contains(QByteArrayView("paragraph"));
    bench::report("plain write + read of the same bytes", plain, "s");
    bench::report("Upper Case", t, "s");
    bench::compare("Upper Case beside plain write + read", t, "s", "plain write + read", plain);
    bench::report("peak memory above the loaded document / size", (peak - before) * 1024.0 / size, "x");
    bench::report("Upper Case: process peak / document size", peak * 1024.0 / size, "x", "<= 3");
    std::printf("  text upper-cased: %s\n", upperDone ? "yes" : "NO");
    rich->setDocumentBytes(QByteArray());
}

struct Typing
{
    double mean = 0;
    double worst = 0;
    double repaint = 0; // painting the window again without a change (caret blink, scrolling)
};

// Types `keys` letters into the middle of the first line, painting after each as the window would.
Typing typeInto(MainWindow &window, const QByteArray &doc, int keys)
{
    EditorControl *rich = window.rich();
    rich->setDocumentBytes(doc);
    // The caret goes to the middle of the first line; for example, a first line break at byte 1024
    // puts it at 512. A document with no line break uses half of its size.
    const long middle = long(doc.indexOf('\n') > 0 ? doc.indexOf('\n') / 2 : doc.size() / 2);
    rich->setByteSelection(middle, middle);
    rich->setFocus();
    // Painting and processing events before the loop keeps the first layout out of the first key's
    // time.
    rich->viewport()->repaint();
    QApplication::processEvents();
    Typing t;
    double total = 0;
    for (int i = 0; i < keys; ++i) {
        const double one = bench::seconds([&] {
            // Keys cycle through A to Z by i % 26, and each one is followed by the repaint the
            // window would do.
            QTest::keyClick(rich, Qt::Key(Qt::Key_A + i % 26));
            QApplication::processEvents();
            rich->viewport()->repaint();
        });
        total += one;
        t.worst = std::max(t.worst, one);
    }
    t.mean = total / keys;
    // A repaint after typing, with nothing changed since the last paint.
    t.repaint = bench::seconds([&] { rich->viewport()->repaint(); });
    return t;
}

QByteArray oneLine(qint64 bytes)
{
    QByteArray doc = bench::generateHtml(bytes);
    // Replacing every CRLF with a space turns the generated page into one line. It is then cut to
    // `bytes` and given a short second line; for example, oneLine(1024) is a 1024-byte line
    // followed by "\r\n<P>second line</P>\r\n".
    doc.replace("\r\n", " ");
    doc.truncate(bytes);
    return doc + "\r\n<P>second line</P>\r\n";
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchApp app(argc, argv);
    // bench_editing [MB for Upper Case] [MB of the longest line]
    const qint64 upperMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 300;
    const qint64 longestMb = argc > 2 ? QByteArray(argv[2]).toLongLong() : 30;

    MainWindow window;
    window.startUp(QString());
    window.resize(900, 700);
    window.show();
    QApplication::processEvents();

    std::printf("== typing into one long line\n");
    const Typing shortLine = typeInto(window, oneLine(1024), 40);
    bench::report("1 KB line: per key", shortLine.mean * 1e3, "ms");
    const Typing mb1 = typeInto(window, oneLine(1 << 20), 20);
    bench::report("1 MB line: per key", mb1.mean * 1e3, "ms", "<= 20 ms");
    bench::report("1 MB line: slowest key", mb1.worst * 1e3, "ms");
    bench::compare("1 MB line beside 1 KB line, per key", mb1.mean * 1e3, "ms", "1 KB line", shortLine.mean * 1e3);
    bench::report("1 KB line: repaint without a change", shortLine.repaint * 1e3, "ms");
    bench::report("1 MB line: repaint without a change", mb1.repaint * 1e3, "ms");
    // Text that does not repeat itself, as real pages' text does not.
    QByteArray unique = oneLine(1 << 20);
    // A linear congruential sequence rewrites every byte except the final two. About one byte in
    // six becomes a space, and the rest become letters chosen by (seed >> 16) % 26.
    quint32 seed = 1;
    for (qsizetype i = 0; i + 2 < unique.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        unique[i] = (seed >> 16) % 6 == 0 ? ' ' : char('a' + (seed >> 16) % 26);
    }
    const Typing varied = typeInto(window, unique, 10);
    bench::report("1 MB line of varied words: per key", varied.mean * 1e3, "ms");
    bench::report("1 MB line of varied words: repaint without a change", varied.repaint * 1e3, "ms");
    // Lines up to 1 MB are already covered above, so the longest line is measured only when it is
    // larger.
    if (longestMb > 1) {
        const Typing big = typeInto(window, oneLine(longestMb << 20), 10);
        const QByteArray line = QByteArray::number(longestMb) + " MB line: ";
        bench::report(line + "per key", big.mean * 1e3, "ms");
        bench::report(line + "slowest key", big.worst * 1e3, "ms", "<= 100 ms");
        bench::report(line + "repaint without a change", big.repaint * 1e3, "ms");
    }
    window.rich()->setDocumentBytes(QByteArray());
    // After the editor's content has been replaced directly, the document is marked clean.
    window.document()->setDirty(false);

    if (upperMb > 0)
        benchUpperCase(window, app.home(), upperMb);
    window.document()->setDirty(false);
    return 0;
}
