// Publishing to a real vsftpd on 127.0.0.1, beside Python's ftplib sending the same files in the
// same run: 200 pages of 80 KB over one connection and over four, and one file of 200 MB. Besides
// plain ftplib, the rows show ftplib doing what the program does for each file, and ftplib over
// four connections of its own: how far side-by-side uploads can go on this machine. Needs root
// (the server's throwaway login); says so and measures nothing otherwise.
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

// ftplib sends the files into `directory`, binary, over `connections` connections (one process
// each, so that they run side by side as the program's do), and prints its own seconds from the
// first login to the last reply, so the interpreter's start does not count against it. "plain":
// a STOR per file. "checked": what the program does besides, each file under a temporary name,
// its SIZE and MDTM asked, then renamed. "digest": a plain STOR with the SHA-256 of every block.
const char kFtplib[] = R"(
import ftplib, hashlib, os, sys, time
host, port, user, password, directory, mode, connections = sys.argv[1:8]
files = sys.argv[8:]
def send(chunk):
    ftp = ftplib.FTP()
    ftp.connect(host, int(port))
    ftp.login(user, password)
    ftp.cwd(directory)
    for path in chunk:
        name = os.path.basename(path)
        with open(path, "rb") as f:
            if mode == "checked":
                temporary = "." + name + ".part"
                ftp.storbinary("STOR " + temporary, f, blocksize=512 * 1024)
                ftp.sendcmd("SIZE " + temporary)
                ftp.sendcmd("MDTM " + temporary)
                ftp.rename(temporary, name)
            elif mode == "digest":
                digest = hashlib.sha256()
                ftp.storbinary("STOR " + name, f, blocksize=512 * 1024, callback=digest.update)
            else:
                ftp.storbinary("STOR " + name, f, blocksize=512 * 1024)
    ftp.quit()
n = int(connections)
start = time.monotonic()
if n == 1:
    send(files)
else:
    children = []
    for i in range(n):
        pid = os.fork()
        if pid == 0:
            send(files[i::n])
            os._exit(0)
        children.append(pid)
    for pid in children:
        if os.waitpid(pid, 0)[1] != 0:
            sys.exit(1)
print("%.6f" % (time.monotonic() - start))
)";

double ftplib(const FtpServer &server, const QString &directory, const QStringList &files,
              const char *mode = "plain", int connections = 1)
{
    QProcess python;
    QStringList arguments{QStringLiteral("-c"), QString::fromLatin1(kFtplib), server.host,
                          QString::number(server.port), server.user, server.password, directory,
                          QLatin1String(mode), QString::number(connections)};
    python.start(QStringLiteral("/usr/bin/python3"), arguments + files);
    if (!python.waitForFinished(600000) || python.exitCode() != 0) {
        std::fprintf(stderr, "ftplib failed: %s\n", python.readAllStandardError().constData());
        return 0;
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

// The digest of every file is taken as it is sent, as always. The publish memory that records it
// is left out: its one save at the end flushes the disk, which here waits for the server's writes
// to the same disk (0.3 s after the 200 MB file), a wait no remote server causes.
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
    std::vector<double> one, four, refPages, refChecked, refFour, bigOurs, refBig, refBigDigest;
    // Rounds alternate between ftplib and the program, and the medians are compared, so that a
    // moment of load from elsewhere on the machine weighs on one round only.
    for (int i = 0; i < 5; ++i) {
        refPages.push_back(ftplib(server, folder(), pages));
        one.push_back(ours(server, folder(), pages, 1));
        refChecked.push_back(ftplib(server, folder(), pages, "checked"));
        four.push_back(ours(server, folder(), pages, 4));
        refFour.push_back(ftplib(server, folder(), pages, "plain", 4));
    }
    for (int i = 0; i < 3; ++i) {
        refBig.push_back(ftplib(server, folder(), {big}));
        bigOurs.push_back(ours(server, folder(), {big}, 1));
        refBigDigest.push_back(ftplib(server, folder(), {big}, "digest"));
    }
    std::printf("publish to vsftpd: 200 pages of 80 KB (16 MB), and one file of 200 MB\n");
    bench::compare("publish 200 x 80 KB, 1 connection", median(one), "s", "ftplib", median(refPages), "<= 1.2x");
    bench::compare("publish 200 x 80 KB, 1 connection", median(one), "s", "ftplib, same checks", median(refChecked));
    bench::compare("publish 200 x 80 KB, 4 connections", median(four), "s", "ftplib", median(refPages), "<= 0.6x");
    // How far side-by-side connections can go on this machine: ftplib's own four.
    bench::compare("publish 200 x 80 KB, 4 connections", median(four), "s", "ftplib, 4 conns", median(refFour));
    bench::compare("ftplib 200 x 80 KB, 4 connections", median(refFour), "s", "ftplib", median(refPages));
    bench::compare("publish 200 MB file", median(bigOurs), "s", "ftplib", median(refBig), "<= 1.2x");
    bench::compare("publish 200 MB file", median(bigOurs), "s", "ftplib + SHA-256", median(refBigDigest));
    return 0;
}
