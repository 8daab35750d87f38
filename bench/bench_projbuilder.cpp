// Lists a directory of 20,000 files in the Project Builder's file view and adds all of them to a
// folder, beside `ls -f` listing the same directory in the same run. A 1 ms heartbeat timer
// measures how long the window's event loop was kept from running.
#include "benchsupport.h"

#include "projbuilder/projectbuilder.h"
#include "platform/apppaths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace tw;

namespace {

// The longest gap between two beats of a 1 ms timer while it runs.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        return m_longest / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0;
};

void json(const char *name, double value, const char *unit)
{
    const QByteArray path = qgetenv("TW_BENCH_JSON");
    if (path.isEmpty())
        return;
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::Append))
        f.write(QStringLiteral("{\"bench\":\"bench_projbuilder\",\"name\":\"%1\",\"value\":%2,\"unit\":\"%3\"}\n")
                    .arg(QLatin1String(name)).arg(value).arg(QLatin1String(unit)).toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home, files;
    qputenv("TAGWRIGHT_HOME", home.path().toUtf8());
    AppPaths::init();

    constexpr int kFiles = 20000;
    for (int i = 0; i < kFiles; ++i) {
        // Mostly pages, some pictures.
        QFile f(files.filePath(QStringLiteral("page%1.%2").arg(i, 5, 10, QLatin1Char('0'))
                                   .arg(i % 5 == 4 ? QStringLiteral("gif") : QStringLiteral("htm"))));
        f.open(QIODevice::WriteOnly);
    }
    std::printf("directory: %d files\n", kFiles);

    // The reference: ls -f listing the same directory, best of five.
    double ls = 1e9;
    for (int round = 0; round < 5; ++round) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        ls = std::min(ls, bench::seconds([&] {
                          p.start(QStringLiteral("ls"), {QStringLiteral("-f"), files.path()});
                          p.waitForFinished(-1);
                      }));
    }

    ProjectBuilder builder(nullptr);
    builder.show();
    auto *pc = builder.findChild<QListView *>(QStringLiteral("PC"));
    builder.findChild<QComboBox *>(QStringLiteral("Combo2"))->setCurrentIndex(3); // every file
    Heartbeat beat;

    // Listing: from the request until the entries are in the view and it has shown them.
    double list = 1e9, listStall = 0;
    for (int round = 0; round < 5; ++round) {
        QEventLoop loop;
        QObject::connect(&builder, &ProjectBuilder::listingDone, &loop, &QEventLoop::quit);
        beat.start();
        const double t = bench::seconds([&] {
            builder.LoadPath(files.path());
            loop.exec();
            QCoreApplication::processEvents();
        });
        listStall = std::max(listStall, beat.stopMs());
        list = std::min(list, t);
    }
    const int shown = pc->model()->rowCount() - 1;

    // Adding: every entry selected and added to the shown folder, until the views have followed.
    pc->selectAll();
    beat.start();
    QTimer::singleShot(0, [&] {}); // the heartbeat's first gap starts with the add
    const double add = bench::seconds([&] {
        builder.addSelected();
        QCoreApplication::processEvents();
    });
    const double addStall = beat.stopMs();
    const qsizetype added = builder.shownFolder() ? builder.shownFolder()->children.size() - 1 : 0;

    std::printf("ls -f                      %8.4f s\n", ls);
    std::printf("file view listing          %8.4f s  (%d entries, %.1fx ls)\n", list, shown, list / ls);
    std::printf("  longest event-loop stall %8.1f ms while listing\n", listStall);
    std::printf("add all to a folder        %8.4f s  (%lld references)\n", add, qint64(added));
    std::printf("  longest event-loop stall %8.1f ms while adding\n", addStall);
    json("ls_seconds", ls, "s");
    json("listing_seconds", list, "s");
    json("listing_ratio_to_ls", list / ls, "x");
    json("listing_stall_ms", listStall, "ms");
    json("add_seconds", add, "s");
    json("add_stall_ms", addStall, "ms");
    return shown == kFiles && added == kFiles ? 0 : 1;
}
