// Validating 1,000 generated pages of 16 KB with Validate::File, beside Debian's `tidy -q -e` given
// all the same files in one call (it checks several files in one run). Its messages go to an error
// file, /dev/null (`-f`): written to standard error, which is unbuffered, they cost one system call
// per byte and would make the reference several times slower. Each side runs three times; the
// fastest run counts.
#include "benchsupport.h"

#include "sitetools/validate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace tw;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    constexpr int kPages = 1000;
    constexpr qint64 kPageBytes = 16 * 1024;

    QStringList paths;
    const QByteArray html = bench::generateHtml(kPageBytes);
    for (int i = 0; i < kPages; ++i) {
        const QString path = dir.filePath(QStringLiteral("page%1.htm").arg(i));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(html) != html.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        paths.append(path);
    }
    std::printf("%d pages of %lld bytes\n", kPages, qint64(html.size()));

    qsizetype findings = 0;
    double ours = 1e9;
    for (int round = 0; round < 3; ++round)
        ours = std::min(ours, bench::seconds([&] {
                            findings = 0;
                            for (const QString &path : paths)
                                findings += Validate::File(path).size();
                        }));
    std::printf("  findings: %lld\n", qint64(findings));

    if (QStandardPaths::findExecutable(QStringLiteral("tidy")).isEmpty()) {
        std::printf("  tidy is not installed (scripts/deps.sh bench)\n");
        bench::report("validate 1,000 pages", ours, "s");
        return 0;
    }
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-f"), QProcess::nullDevice()};
    arguments += paths;
    double peer = 1e9;
    for (int round = 0; round < 3; ++round)
        peer = std::min(peer, bench::seconds([&] {
                            QProcess p;
                            p.setStandardOutputFile(QProcess::nullDevice());
                            p.setStandardErrorFile(QProcess::nullDevice());
                            p.start(QStringLiteral("tidy"), arguments);
                            p.waitForFinished(-1);
                        }));
    bench::compare("validate 1,000 pages", ours, "s", "tidy -q -e -f /dev/null, one call", peer, "<= 1.5x");
    return 0;
}
