// Colour coding: the RTF conversion alone, ReColor in an offscreen editor, the command line export
// as a process, beside `highlight -O rtf` and a plain read and write of the same file.
#include "app/mainwindow.h"
#include "authoring/colourcoding.h"
#include "benchapp.h"
#include "benchsupport.h"
#include "document/documentsession.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "util/utility.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

// Passed to posix_spawnp, so the child starts with this process's environment.
extern char **environ;

using namespace tw;

namespace {

// seconds and status stay at -1 when the spawn itself fails, and peakKb stays at 0.
struct ProcessRun
{
    double seconds = -1;
    qint64 peakKb = 0;
    int status = -1;
};

// Runs a program to its end; `outFile` (when given) receives its standard output.
// Its peak memory comes from /usr/bin/time: a child started from this large process would
// otherwise report this process's peak as its own.
ProcessRun runProcess(const QStringList &command, const QString &outFile = QString())
{
    ProcessRun run;
    const QString memFile = QDir::temp().filePath(QStringLiteral("bench_colour_mem.txt"));
    // Without /usr/bin/time, the peak falls back to ru_maxrss from wait4.
    const bool timed = QFile::exists(QStringLiteral("/usr/bin/time"));
    QStringList argv = command;
    // /usr/bin/time -f %M -o memFile writes the child's maximum resident size, in KB, to memFile
    // instead of to the child's streams.
    if (timed)
        argv = QStringList{QStringLiteral("/usr/bin/time"), QStringLiteral("-f"), QStringLiteral("%M"),
                           QStringLiteral("-o"), memFile} + command;
    QList<QByteArray> args;
    for (const QString &a : argv)
        args << a.toLocal8Bit();
    // The pointers point into the buffers held by args, so args must outlive the spawn. The final
    // nullptr ends argv, as exec-style calls require.
    QList<char *> ptrs;
    for (QByteArray &a : args)
        ptrs << a.data();
    ptrs << nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outFile.isEmpty() ? QByteArray("/dev/null") : outFile.toLocal8Bit();
    // Descriptor 1 is opened fresh and truncated: outFile when one is given, otherwise /dev/null.
    // Descriptor 2 always goes to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so the measured time includes starting the child.
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return run;
    }
    int status = 0;
    rusage usage{};
    // wait4 blocks until the child exits and fills its resource usage, which gives the fallback
    // peak.
    wait4(pid, &status, 0, &usage);
    run.seconds = t.nsecsElapsed() / 1e9;
    run.peakKb = usage.ru_maxrss;
    if (timed) {
        QFile mem(memFile);
        if (mem.open(QIODevice::ReadOnly))
            run.peakKb = mem.readAll().trimmed().split('\n').last().toLongLong();
        QFile::remove(memFile);
    }
    // A child killed by a signal, rather than one that exits, is recorded with status -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void benchSize(qint64 megabytes, const QString &dir, MainWindow &window)
{
    std::printf("== %lld MB of generated HTML\n", megabytes);
    const QByteArray size = QByteArray::number(megabytes) + " MB";
    const QByteArray doc = bench::generateHtml(megabytes * 1024 * 1024);
    // Throughput uses the size actually generated, not the requested megabytes.
    const double mb = doc.size() / (1024.0 * 1024.0);
    const QString in = dir + QStringLiteral("/doc%1.htm").arg(megabytes);
    WriteFileBytes(in, doc);

    QByteArray rtf, colours;
    // Passing nullptr for the colours output asks for the RTF alone. The call at the next step
    // does the reverse and produces only the colours.
    const double convert = bench::seconds([&] { ColourCoding::convert(doc, &rtf, nullptr); });
    bench::report("(a) RTF conversion", convert, "s");
    bench::report("    throughput", mb / convert, "MB/s");
    bench::report("    RTF size / document size", double(rtf.size()) / doc.size(), "x");
    const double coloursOnly = bench::seconds([&] { ColourCoding::convert(doc, nullptr, &colours); });
    bench::report("    colours only (what ReColor runs)", coloursOnly, "s");
    // Both outputs are released before the editor measurement, so they do not count toward its
    // peak.
    rtf = QByteArray();
    colours = QByteArray();

    const double plain = bench::seconds([&] {
        QByteArray bytes;
        ReadTextFile(in, &bytes);
        WriteFileBytes(dir + QStringLiteral("/plain.out"), bytes);
    });
    bench::report("plain read + write, in process", plain, "s");

    window.document()->PutFile(in);
    const qint64 before = bench::rssKb();
    bench::resetPeak();
    const double recolor = bench::seconds([&] {
        window.ReColor();
        window.rich()->viewport()->repaint();
    });
    const qint64 peak = bench::peakKb();
    bench::report("(b) ReColor end to end (offscreen editor)", recolor, "s");
    // Example: a peak of 600000 KB over a baseline of 400000 KB on a 10 MB page gives 200000 ×
    // 1024 / 10485760 ≈ 19.5x.
    bench::report("    peak memory growth during ReColor / doc size", (peak - before) * 1024.0 / doc.size(), "x");
    bench::report("    process peak RSS / doc size", peak * 1024.0 / doc.size(), "x");
    // Empties the editor, so the next size starts from an empty document.
    window.document()->New();

    // The program on its own: open the file, colour it, quit.
    const ProcessRun child = runProcess({QCoreApplication::applicationFilePath(), QStringLiteral("--open-and-recolor"), in});
    bench::report("tagwright open + ReColor: peak RSS / doc size", child.peakKb * 1024.0 / doc.size(), "x", "<= 8");

    const ProcessRun exportRun = runProcess({QStringLiteral(TAGWRIGHT_EXECUTABLE), QStringLiteral("--export-rtf"), in,
                                             dir + QStringLiteral("/out.rtf")});
    bench::report("(c) tagwright --export-rtf (process)", exportRun.seconds, "s");
    bench::report("    exit status", exportRun.status, "");
    bench::report("    peak RSS / doc size", exportRun.peakKb * 1024.0 / doc.size(), "x");

    const ProcessRun catRun = runProcess({QStringLiteral("cat"), in}, dir + QStringLiteral("/cat.out"));
    bench::report("plain read + write (cat, process)", catRun.seconds, "s");

    const ProcessRun hl = runProcess({QStringLiteral("highlight"), QStringLiteral("-O"), QStringLiteral("rtf"),
                                      QStringLiteral("--syntax"), QStringLiteral("html"), QStringLiteral("-i"), in,
                                      QStringLiteral("-o"), dir + QStringLiteral("/hl.rtf")});
    // A nonzero status also covers a spawn that failed, because runProcess then leaves the status
    // at -1.
    if (hl.status != 0) {
        std::printf("  highlight not available (status %d)\n", hl.status);
    } else {
        bench::report("highlight -O rtf --syntax html (process)", hl.seconds, "s");
        bench::report("    peak RSS / doc size", hl.peakKb * 1024.0 / doc.size(), "x");
        bench::compare(("export-rtf beside highlight -O rtf, " + size).constData(), exportRun.seconds, "s",
                       "highlight -O rtf", hl.seconds, "<= 0.02x");
    }
    bench::compare(("export-rtf beside cat, " + size).constData(), exportRun.seconds, "s", "cat", catRun.seconds);
    bench::compare(("export-rtf beside in-process read + write, " + size).constData(), exportRun.seconds, "s",
                   "read + write", plain, "<= 6x");
    // The half-second target is set for 10 MB; larger pages are reported without one.
    bench::report(("ReColor (b), " + size).constData(), recolor, "s", megabytes <= 10 ? "<= 0.5 s" : nullptr);
    QFile::remove(in);
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchApp app(argc, argv);
    // The child mode used by benchSize: it opens one file, colours it, paints once and exits.
    if (argc == 3 && qstrcmp(argv[1], "--open-and-recolor") == 0) {
        MainWindow window;
        window.startUp(QString());
        window.show();
        window.document()->PutFile(QString::fromLocal8Bit(argv[2]));
        window.ReColor();
        window.rich()->viewport()->repaint();
        return 0;
    }
    // Without arguments, 10 MB and 50 MB are measured. One argument replaces both; for example,
    // "20" measures a single 20 MB page.
    QList<qint64> sizes{10, 50};
    if (argc > 1)
        sizes = {QByteArray(argv[1]).toLongLong()};
    MainWindow window;
    window.startUp(QString());
    window.resize(900, 700);
    window.show();
    for (qint64 size : sizes)
        benchSize(size, app.home(), window);
    return 0;
}
