// Checks the links of a generated site of 10,000 pages and 200,000 references, beside reading the
// same files.
#include "benchsupport.h"

#include "sitetools/linkcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace tw;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("site"));
    // 100 folders of 100 pages with 20 references each: 10,000 pages and 200,000 references.
    constexpr int kFolders = 100;
    constexpr int kPagesPerFolder = 100;
    constexpr int kRefsPerPage = 20;

    LinkCheck::Site site;
    for (int d = 0; d < kFolders; ++d) {
        const QString folder = QStringLiteral("%1/f%2").arg(root).arg(d);
        QDir().mkpath(folder);
        // One-byte files for the stylesheet and the picture in every folder, listed in site.files
        // with the pages.
        for (const char *name : {"/logo.gif", "/style.css"}) {
            QFile f(folder + QLatin1String(name));
            f.open(QIODevice::WriteOnly);
            f.write("x");
            site.files << f.fileName();
        }
    }
    qint64 bytes = 0;
    qint64 references = 0;
    for (int d = 0; d < kFolders; ++d) {
        for (int p = 0; p < kPagesPerFolder; ++p) {
            // The stylesheet link counts as one of the page's 20 references; the link inside the
            // comment is not counted.
            QByteArray page = "<html><head><title>Page</title><link rel=\"stylesheet\" href=\"style.css\"></head>\n<body>\n"
                              "<h1 id=\"top\">Heading</h1><!-- <a href=\"old.htm\"> -->\n";
            // 20 references: the stylesheet, a picture, pages here and in other folders, fragments,
            // one external, one missing.
            page += "<p><img src=\"logo.gif\" alt=\"logo\"> Some text of the page.</p>\n";
            // 16 links, which with the stylesheet, the picture, the external link and the missing
            // page make the 20 references counted per page.
            for (int r = 0; r < kRefsPerPage - 4; ++r) {
                // For d = 3, p = 5, r = 4 the target is folder 31, page 57, written
                // "../f31/p57.htm#top"; r = 0 points at the page itself, and r = 0, 4, 8, 12 carry
                // a fragment.
                const int td = (d + r * 7) % kFolders;
                const int tp = (p + r * 13) % kPagesPerFolder;
                page += "<p>Text before the link <a href=\"";
                if (td != d)
                    page += "../f" + QByteArray::number(td) + "/";
                page += "p" + QByteArray::number(tp) + ".htm" + (r % 4 == 0 ? "#top" : "") + "\">a link</a> and after.</p>\n";
            }
            // gone<p>.htm is never written, so each page holds one missing target: 10,000 over the
            // site.
            page += "<p><a href=\"https://example.com/\">out</a> <a href=\"gone" + QByteArray::number(p) + ".htm\">gone</a></p>\n";
            // The link inside a script string is not among the counted references.
            page += "<script>var s = '<a href=\"x.htm\">';</script>\n</body></html>\n";
            const QString name = QStringLiteral("%1/f%2/p%3.htm").arg(root).arg(d).arg(p);
            QFile f(name);
            f.open(QIODevice::WriteOnly);
            f.write(page);
            bytes += page.size();
            references += kRefsPerPage;
            site.files << name;
        }
    }
    site.publishFiles = site.files;
    std::printf("site: %d pages, %lld references, %lld bytes\n", kFolders * kPagesPerFolder, references, bytes);

    double read = 1e9;
    double check = 1e9;
    qsizetype findings = 0;
    for (int round = 0; round < 3; ++round) {
        // Reading every file is the baseline; each side keeps its fastest of three rounds.
        read = qMin(read, bench::seconds([&] {
            qint64 total = 0;
            for (const QString &name : site.files) {
                QFile f(name);
                if (f.open(QIODevice::ReadOnly))
                    total += f.readAll().size();
            }
            if (total < bytes)
                std::printf("short read\n");
        }));
        check = qMin(check, bench::seconds([&] { findings = LinkCheck::Check(site).size(); }));
    }
    std::printf("  findings: %lld\n", qint64(findings));
    // The target is a ratio to reading, and the next report also bounds the time itself.
    bench::compare("link check, 10,000 pages / 200,000 references", check, "s", "reading the same files", read, "<= 3x");
    bench::report("link check, 10,000 pages / 200,000 references", check, "s", "<= 2 s");
    return 0;
}
