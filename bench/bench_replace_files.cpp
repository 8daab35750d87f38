// Replace in files: a word in 1,000 pages of 50 KB (50 MB), searched and replaced, beside sed -i
// doing the same replacement on fresh copies of the same files.
#include "benchsupport.h"

#include "sitetools/projectreplace.h"
#include "util/filesave.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace tw;

namespace {

// 51,200,000 bytes in all, printed as 48.8 MB (divided by 1,048,576).
constexpr int kFiles = 1000;
constexpr qint64 kFileBytes = 50 * 1024;
// Three rounds, so median() returns the second of the three sorted times.
constexpr int kRounds = 3;

// Fresh copies of the pages in `dir`; their paths.
QStringList freshCopies(const QByteArray &page, const QString &dir)
{
    // Clearing the folder first means it holds only the pages written here, whatever an earlier
    // round left in it.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString p = QDir(dir).filePath(QStringLiteral("page%1.htm").arg(i));
        QFile f(p);
        // A failed or short write is only reported; the path is still listed, so the timed step
        // meets that file as it stands.
        if (!f.open(QIODevice::WriteOnly) || f.write(page) != page.size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(p));
        files << p;
    }
    return files;
}

// Takes the list by value so the caller's order survives; the list must not be empty, and an even
// count gives the upper middle value.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir tmp;
    const QByteArray page = bench::generateHtml(kFileBytes);
    const QString ours = QDir(tmp.path()).filePath(QStringLiteral("ours"));
    const QString theirs = QDir(tmp.path()).filePath(QStringLiteral("sed"));

    ProjectReplace::Options options;
    options.find = QStringLiteral("Paragraph");
    options.matchCase = true;
    options.wholeWord = true;
    const QString replacement = QStringLiteral("Passage");

    QList<double> oursTimes, sedTimes, writerTimes;
    qsizetype hits = 0;
    for (int round = 0; round < kRounds; ++round) {
        // The copies are made outside the timed lambda, so only search and replace are measured.
        const QStringList files = freshCopies(page, ours);
        oursTimes << bench::seconds([&] {
            const ProjectReplace::SearchResult s = ProjectReplace::Search(files, options);
            const ProjectReplace::ReplaceResult r = ProjectReplace::Replace(s, s.hits, replacement, options);
            hits = s.hits.size();
            // All pages are copies of one page, so a count below 1,000 means some file was left
            // unchanged.
            if (r.changed.size() != kFiles)
                std::fprintf(stderr, "only %lld files changed\n", (long long)r.changed.size());
        });

        const QStringList sedFiles = freshCopies(page, theirs);
        sedTimes << bench::seconds([&] {
            QProcess p;
            // One sed process over all 1,000 paths; \b on both sides keeps whole words and sed
            // matches case, as the options above ask.
            p.start(QStringLiteral("sed"), QStringList{QStringLiteral("-i"), QStringLiteral("s/\\bParagraph\\b/Passage/g")}
                                               + sedFiles);
            p.waitForFinished(-1);
            if (p.exitCode() != 0)
                std::fprintf(stderr, "sed failed: %s\n", p.readAllStandardError().constData());
        });

        // The checked writer alone, rewriting the same files with the same bytes: the floor of ours.
        const QByteArray replaced = [&] {
            // Sed's result for page0: every page started as the same bytes, so this one file
            // stands for all; it is empty if it cannot be read.
            QFile f(sedFiles.value(0));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // Overwrites sed's folder with unreplaced pages that the writer then replaces; afterwards
        // each file there holds sed's page0 result, which is what page7 is compared with below.
        const QStringList again = freshCopies(page, theirs);
        writerTimes << bench::seconds([&] {
            QString error;
            for (const QString &f : again)
                if (!SaveFileContents(f, {QByteArrayView(replaced)}, &error))
                    std::fprintf(stderr, "%s: %s\n", qPrintable(f), qPrintable(error));
        });

        // Both must have written the same bytes.
        QFile a(QDir(ours).filePath(QStringLiteral("page7.htm")));
        QFile b(QDir(theirs).filePath(QStringLiteral("page7.htm")));
        if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
            std::fprintf(stderr, "the replaced pages differ from sed's\n");
    }

    std::printf("Replace in files: %d pages, %.1f MB, %lld hits (median of %d rounds)\n", kFiles,
                kFiles * kFileBytes / 1048576.0, (long long)hits, kRounds);
    bench::compare("Search + Replace of a word in 1,000 files / 50 MB", median(oursTimes), "s",
                   "sed -i over the same files", median(sedTimes), "<= 1.5x");
    bench::compare("The checked writer alone over the same 1,000 files", median(writerTimes), "s",
                   "sed -i over the same files", median(sedTimes));
    return 0;
}
