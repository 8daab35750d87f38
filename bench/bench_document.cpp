// Opening and saving a large document, against plain reading and writing of the same bytes.
#include "benchsupport.h"

#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "settings/settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

using namespace tw;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Points the program's home at the temporary directory that also holds the big file and its
    // copy.
    qputenv("TAGWRIGHT_HOME", dir.path().toUtf8());
    // The argument is a size in MB, shifted left by 20 to get bytes; for example, 8 becomes
    // 8388608. The default is 50 MB.
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() << 20 : qint64(50) << 20;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("big.htm"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bench::generateHtml(size));
    }
    const double mb = QFileInfo(path).size() / 1048576.0;
    std::printf("document: %.1f MB\n", mb);

    Settings settings;
    EditorControl rich;
    Document model(&rich);
    DocumentSession doc(&model, &settings);

    // Each best time starts at 1e9, so the first run always replaces it.
    double bestOpen = 1e9, bestSave = 1e9, bestPlain = 1e9, bestSynced = 1e9, bestSameAllocator = 1e9;
    qint64 peakAbove = 0;
    // Three runs, keeping the smallest time for each measure, so one slow run does not decide a
    // figure.
    for (int run = 0; run < 3; ++run) {
        // The editor is emptied first, so the baseline RSS excludes the document from the previous
        // run.
        rich.setDocumentBytes(QByteArray());
        const qint64 base = bench::rssKb();
        bench::resetPeak();
        bestOpen = qMin(bestOpen, bench::seconds([&] {
            if (!doc.PutFile(path))
                std::fprintf(stderr, "open failed\n");
        }));
        bestSave = qMin(bestSave, bench::seconds([&] {
            if (!doc.Save())
                std::fprintf(stderr, "save failed\n");
        }));
        // The largest rise above the empty editor's RSS over all runs, covering the open and the
        // save together.
        peakAbove = qMax(peakAbove, bench::peakKb() - base);

        rich.setDocumentBytes(QByteArray());
        // The plain copy reads into a buffer from malloc, as most programs do; the editor's own
        // large buffers come from operator new, which this program backs by huge pages. The last
        // copy goes the same way, to show what is left once both allocate alike.
        auto plainCopy = [&](bool sync, bool throughNew) {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            QByteArray bytes;
            std::unique_ptr<char[]> own;
            qint64 length = in.size();
            if (throughNew) {
                own.reset(new char[size_t(length)]);
                // length is reset to the byte count that read actually returned, and the write
                // then uses that count.
                length = in.read(own.get(), length);
            } else {
                bytes = in.readAll();
            }
            QFile out(path + QStringLiteral(".copy"));
            out.open(QIODevice::WriteOnly);
            out.write(throughNew ? own.get() : bytes.constData(), length);
            out.flush();
            // Waits until the copy reaches the disk, to match the flushed Save that the copy is
            // compared with.
            if (sync)
                ::fsync(out.handle());
        };
        bestPlain = qMin(bestPlain, bench::seconds([&] { plainCopy(false, false); }));
        bestSynced = qMin(bestSynced, bench::seconds([&] { plainCopy(true, false); }));
        bestSameAllocator = qMin(bestSameAllocator, bench::seconds([&] { plainCopy(false, true); }));
    }
    // Open and save together are compared with one read and one write of the same bytes.
    const double best = bestOpen + bestSave;
    bench::report("plain read + write", bestPlain, "s");
    bench::report("plain read + write + fsync", bestSynced, "s");
    bench::report("PutFile", bestOpen, "s");
    bench::report("Save (atomic, flushed to disk)", bestSave, "s");
    bench::compare("open + save", best, "s", "plain read + write", bestPlain, "<= 3x");
    bench::compare("open + save, beside a flushed copy", best, "s", "plain read + write + fsync", bestSynced);
    bench::compare("open + save, beside a copy through operator new", best, "s", "plain read + write, huge pages",
                   bestSameAllocator);
    bench::report("peak memory above the empty editor", peakAbove / 1024.0, "MB");
    // Example: a peak 204800 KB above the empty editor on a 50 MB file gives 200 / 50 = 4x,
    // exactly at the target.
    bench::report("peak above the empty editor / file size", peakAbove / 1024.0 / mb, "x", "<= 4");
    return 0;
}
