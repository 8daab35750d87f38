// Replace All of a three-character string with 300,000 occurrences in a 10 MB document, end to end
// through the Replace dialog's button in an offscreen editor, beside sed doing the same replacement
// on the same file.
#include "benchsupport.h"

#include "platform/editorcontrol.h"
#include "search/lastsearch.h"
#include "search/searchdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tw;

namespace {

// 10 MB of HTML-like text holding exactly `occurrences` of "abc" (mixed letter case when `mixed`).
QByteArray makeDocument(qint64 bytes, int occurrences, bool mixed)
{
    // The filler holds no "abc" in any letter case, so the only matches are the ones appended
    // below.
    const QByteArray filler = "<P>Some text of a page, caf\xc3\xa9 and more.</P>\r\n";
    QByteArray out;
    out.reserve(bytes + 64);
    // 10,485,760 / 300,000 = 34 bytes per cycle, less the 3-byte match, leaves a gap of 31;
    // 300,000 cycles fill 10,200,000 bytes and dots pad the rest.
    const qint64 gap = bytes / occurrences - 3;
    static const char *forms[] = {"abc", "ABC", "aBc", "Abc"};
    for (int i = 0; i < occurrences; ++i) {
        qint64 need = gap;
        while (need > 0) {
            // A gap longer than the filler takes several copies; a gap of 31 takes just its first
            // 31 bytes.
            const qint64 n = qMin<qint64>(need, filler.size());
            out.append(filler.constData(), n);
            need -= n;
        }
        out.append(mixed ? forms[i % 4] : "abc");
    }
    while (out.size() < bytes)
        out.append('.');
    return out;
}

// Sed runs without -i and writes its result to outPath, so the input file stays the same for every
// run; process start-up is inside the time.
double sedSeconds(const QString &path, const QString &script, const QString &outPath)
{
    return bench::seconds([&] {
        QProcess p;
        p.setStandardOutputFile(outPath);
        p.start(QStringLiteral("sed"), {script, path});
        p.waitForFinished(-1);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    qputenv("TAGWRIGHT_HOME", dir.path().toUtf8()); // the dialog's histories go here
    const QString path = QDir(dir.path()).filePath(QStringLiteral("big.htm"));
    const QString outPath = QDir(dir.path()).filePath(QStringLiteral("sed.htm"));
    EditorControl rich;
    LastSearch last;
    ReplaceDialog dialog(&rich, &last);
    // Typed into the dialog's two combo boxes to mirror the sed scripts; Command5 is the button
    // clicked for Replace All.
    dialog.findChild<QComboBox *>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("abc"));
    dialog.findChild<QComboBox *>(QStringLiteral("Combo2"))->setEditText(QStringLiteral("xyz"));
    QPushButton *replaceAll = dialog.findChild<QPushButton *>(QStringLiteral("Command5"));

    struct Case { const char *name; bool mixed; bool matchCase; const char *sed; };
    const Case cases[] = {
        {"Match Case ticked      (sed s/abc/xyz/g) ", false, true, "s/abc/xyz/g"},
        {"Match Case clear       (sed s/abc/xyz/gI)", true, false, "s/abc/xyz/gI"},
    };
    for (const Case &c : cases) {
        const QByteArray doc = makeDocument(10 << 20, 300000, c.mixed);
        dialog.findChild<QCheckBox *>(QStringLiteral("Check1"))->setChecked(c.matchCase);
        {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(doc);
        }
        double best = 1e9, bestSed = 1e9;
        for (int run = 0; run < 3; ++run) {
            // Each click changes the document, so the original bytes go back before every run; the
            // best of three runs counts for each side.
            rich.setDocumentBytes(doc);
            best = qMin(best, bench::seconds([&] { replaceAll->click(); }));
            bestSed = qMin(bestSed, sedSeconds(path, QLatin1String(c.sed), outPath));
        }
        QFile sedOut(outPath);
        sedOut.open(QIODevice::ReadOnly);
        // Compares sed's output from the last run with the editor after the last click; both
        // started from the same bytes.
        const bool same = sedOut.readAll() == rich.documentBytes();
        std::printf("%s: 300000 occurrences in %.1f MB, result %s sed's\n", c.name, doc.size() / 1048576.0,
                    same ? "identical to" : "DIFFERENT from");
        bench::report("Replace All (button to new text in the editor)", best, "s");
        bench::report("sed", bestSed, "s");
        bench::compare(c.name, best, "s", "sed", bestSed, c.matchCase ? "<= 1x" : nullptr);
    }
    return 0;
}
