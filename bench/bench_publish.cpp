// Uploads 200 files (150 small pages, 50 pictures up to 500 KB, about 16 MB) to a local FTP server,
// beside one curl process sending the same files over one connection in the same run.
#include "benchsupport.h"

#include "publish/ftpsession.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tw;

namespace {

struct Server
{
    QProcess process;
    int port = 0;
    ~Server()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    bool start(const QString &root, const QString &log)
    {
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(FTP_TEST_SERVER), QStringLiteral("--root"), root, QStringLiteral("--user"),
                       QStringLiteral("bench"), QStringLiteral("--password"), QStringLiteral("bench-pw"),
                       QStringLiteral("--log"), log});
        QByteArray out;
        while (process.waitForReadyRead(10000)) {
            out += process.readAllStandardOutput();
            if (out.contains('\n')) {
                port = out.mid(out.indexOf("PORT ") + 5).trimmed().toInt();
                return port > 0;
            }
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("site"));
    const QString root = dir.filePath(QStringLiteral("server"));
    QDir().mkpath(local);
    QDir().mkpath(root);

    QStringList files;
    qint64 total = 0;
    for (int i = 0; i < 200; ++i) {
        const bool page = i < 150;
        const QString name = page ? QStringLiteral("page%1.html").arg(i) : QStringLiteral("picture%1.jpg").arg(i);
        // Pictures from 100 KB to 500 KB, pages of a few KB: about 16 MB in all.
        const QByteArray bytes = page ? bench::generateHtml(4000 + (i * 37) % 4000)
                                      : QByteArray(100 * 1024 + ((i * 7919) % 400) * 1024, char(i));
        QFile f(QDir(local).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        total += bytes.size();
        files << f.fileName();
    }

    Server server;
    if (!server.start(root, dir.filePath(QStringLiteral("log")))) {
        std::fprintf(stderr, "the FTP server did not start\n");
        return 1;
    }
    FtpServer settings;
    settings.host = QStringLiteral("127.0.0.1");
    settings.user = QStringLiteral("bench");
    settings.password = QStringLiteral("bench-pw");
    settings.port = server.port;

    // curl's config file: one connection, every file in turn.
    const QString config = dir.filePath(QStringLiteral("curl.cfg"));
    {
        QFile f(config);
        f.open(QIODevice::WriteOnly);
        f.write("user = \"bench:bench-pw\"\nftp-create-dirs\n");
        for (const QString &p : files)
            f.write(QStringLiteral("upload-file = \"%1\"\nurl = \"ftp://127.0.0.1:%2/curl/%3\"\n")
                        .arg(p).arg(server.port).arg(QFileInfo(p).fileName()).toUtf8());
    }

    std::vector<double> ours, theirs;
    for (int round = 0; round < 3; ++round) {
        const QString target = QStringLiteral("ours%1").arg(round);
        QDir(root).mkpath(target);
        ours.push_back(bench::seconds([&] {
            FtpSession session;
            QString response;
            if (!session.Connect(settings, &response) || !session.ChangeDirectory(target, &response))
                std::fprintf(stderr, "connect failed: %s\n", qPrintable(session.errorText()));
            for (const QString &p : files) {
                const QString name = QFileInfo(p).fileName();
                if (!session.UploadFile(name, p, &response))
                    std::fprintf(stderr, "%s failed: %s\n", qPrintable(name), qPrintable(session.errorText()));
            }
            session.CloseSession(&response);
        }));
        QDir(QDir(root).filePath(QStringLiteral("curl"))).removeRecursively();
        theirs.push_back(bench::seconds([&] {
            QProcess curl;
            curl.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-K"), config});
            curl.waitForFinished(600000);
            if (curl.exitCode() != 0)
                std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        }));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    std::printf("publish: %d files, %.1f MB\n", int(files.size()), total / 1048576.0);
    std::printf("  ours (temporary name + rename, ASCII pages): median %.3f s\n", ours[1]);
    std::printf("  one curl process, one connection:            median %.3f s\n", theirs[1]);
    bench::compare("publish (medians)", ours[1], "s", "one curl process", theirs[1], "<= 1.2x");
    return 0;
}
