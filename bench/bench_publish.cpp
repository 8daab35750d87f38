// Publishing to a real vsftpd on 127.0.0.1, beside Python's ftplib sending the same files over one
// connection in the same run: 200 pages of 80 KB over one connection and over four, and one file of
// 200 MB. Needs root (the server's throwaway login); says so and measures nothing otherwise.
// The throwaway login's password is stored as SHA-512 crypt rather than the system's default hash:
// checking the default costs the server a fifth of a second of CPU per login, which is the server's
// work, not the program's. ftplib logs in as the same user in the same run, so both pay the same.
#include "benchsupport.h"

#include "publish/publishbatch.h"
#include "realservers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tw;
using tw::test::RealServer;

namespace {

// ftplib sends the files into `directory`, one connection, binary; prints its own seconds from the
// login to the last reply, so the interpreter's start does not count against it.
const char kFtplib[] = R"(
import ftplib, os, sys, time
host, port, user, password, directory = sys.argv[1:6]
files = sys.argv[6:]
start = time.monotonic()
ftp = ftplib.FTP()
ftp.connect(host, int(port))
ftp.login(user, password)
ftp.cwd(directory)
for path in files:
    with open(path, "rb") as f:
        ftp.storbinary("STOR " + os.path.basename(path), f, blocksize=512 * 1024)
ftp.quit()
print("%.6f" % (time.monotonic() - start))
)";

double ftplib(const FtpServer &server, const QString &directory, const QStringList &files)
{
    QProcess python;
    QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(kFtplib), server.host,
                          QString::number(server.port), server.user, server.password, directory};
    python.start(QStringLiteral("/usr/bin/python3"), arguments + files);
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "ftplib failed: %s\n", python.readAllStandardError().constData());
        return 0;
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

double ours(const FtpServer &server, const QString &directory, const QStringList &files, int connections)
{
    return bench::seconds([&] {
        PublishBatch batch;
        PublishJob job;
        job.server = server;
        job.remoteDirectory = directory;
        job.files = files;
        job.connections = connections;
        if (batch.run(job) != PublishBatch::Completed || batch.failedCount() > 0)
            std::fprintf(stderr, "publish failed: %s\n", qPrintable(batch.summary(int(files.size()))));
    });
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString unavailable = RealServer::unavailableReason(RealServer::Kind::Ftp);
    if (!unavailable.isEmpty()) {
        std::printf("publish: not measured: %s\n", qPrintable(unavailable));
        return 0;
    }
    QString why;
    const test::ThrowawayLogin *login = test::ThrowawayLogin::get(&why);
    if (!login || !login->useQuickPasswordHash(&why)) {
        std::fprintf(stderr, "no throwaway login: %s\n", qPrintable(why));
        return 1;
    }
    RealServer vsftpd(RealServer::Kind::Ftp);
    if (!vsftpd.start(&why)) {
        std::fprintf(stderr, "vsftpd did not start: %s\n", qPrintable(why));
        return 1;
    }
    const FtpServer server = vsftpd.server();
    QTemporaryDir dir;
    QStringList pages;
    for (int i = 0; i < 200; ++i) {
        QFile f(dir.filePath(QStringLiteral("page%1.html").arg(i)));
        f.open(QIODevice::WriteOnly);
        f.write(bench::generateHtml(80 * 1024));
        pages << f.fileName();
    }
    const QString big = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile f(big);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1024 * 1024, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char((i * 2654435761u) >> 24);
        for (int i = 0; i < 200; ++i)
            f.write(block);
    }
    int round = 0;
    // Each run goes into a folder of its own, so every file is new on the server.
    auto folder = [&] {
        const QString name = QStringLiteral("run%1").arg(round++);
        login->makeFolder(name);
        return name;
    };
    std::vector<double> one, four, refPages, bigOurs, refBig;
    // Rounds alternate between ftplib and the program, and the medians are compared, so that a
    // moment of load from elsewhere on the machine weighs on one round only.
    for (int i = 0; i < 5; ++i) {
        refPages.push_back(ftplib(server, folder(), pages));
        one.push_back(ours(server, folder(), pages, 1));
        four.push_back(ours(server, folder(), pages, 4));
    }
    for (int i = 0; i < 3; ++i) {
        refBig.push_back(ftplib(server, folder(), {big}));
        bigOurs.push_back(ours(server, folder(), {big}, 1));
    }
    std::printf("publish to vsftpd: 200 pages of 80 KB (16 MB), and one file of 200 MB\n");
    bench::compare("publish 200 x 80 KB, 1 connection", median(one), "s", "ftplib", median(refPages), "<= 1.2x");
    bench::compare("publish 200 x 80 KB, 4 connections", median(four), "s", "ftplib", median(refPages), "<= 0.6x");
    bench::compare("publish 200 MB file", median(bigOurs), "s", "ftplib", median(refBig), "<= 1.2x");
    return 0;
}
