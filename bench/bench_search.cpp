// Find Next on large documents: the time of one search against a plain byte search over the same
// stretch of text, and near matches in a large document against the same in a small one.
#include "app/mainwindow.h"
#include "benchapp.h"
#include "benchsupport.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "search/editorsearch.h"
#include "search/searchcontroller.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstring>

using namespace tw;

namespace {

struct Timing
{
    double perSearch = 0;  // seconds per Find Next
    double perPlain = 0;   // seconds per plain byte search over the same stretch
    qint64 distance = 0;   // bytes from the start of the search to the end of the match, on average
};

// Runs `count` Find Nexts from byte `from` and the same searches as a plain byte search for
// `needle` (memmem over the buffer, exact bytes) from the same positions. Every search must find
// something: a miss would open a message box.
Timing measure(MainWindow &window, SearchController &search, const QString &text, const QByteArray &needle,
               bool matchCase, qint64 from, int count)
{
    EditorControl *rich = window.rich();
    rich->setByteSelection(from, from);
    search.lastSearch().text = text;
    search.lastSearch().matchCase = matchCase;
    search.lastSearch().wholeWord = false;
    Timing t;
    QList<qint64> starts;
    const double all = bench::seconds([&] {
        for (int i = 0; i < count; ++i) {
            starts << rich->selByteEnd();
            if (!search.findNext())
                break;
        }
    });
    t.perSearch = all / count;
    const qint64 end = rich->selByteEnd();
    t.distance = (end - starts.first()) / count;

    const QByteArrayView buffer = rich->documentView();
    qint64 found = 0;
    const double plain = bench::seconds([&] {
        for (qint64 s : starts) {
            const void *hit = memmem(buffer.data() + s, size_t(buffer.size() - s), needle.constData(), size_t(needle.size()));
            found += hit ? 1 : 0;
        }
    });
    t.perPlain = plain / count;
    if (found != starts.size())
        std::printf("  (plain search found %lld of %lld)\n", found, qint64(starts.size()));
    return t;
}

void benchDocument(MainWindow &window, SearchController &search, const char *name, const QByteArray &doc,
                   double *nearPerSearch)
{
    std::printf("== %s: %.1f MB\n", name, doc.size() / 1048576.0);
    window.rich()->setDocumentBytes(doc);
    const qint64 middle = doc.size() / 2;
    for (bool matchCase : {false, true}) {
        const Timing near = measure(window, search, matchCase ? QStringLiteral("Paragraph") : QStringLiteral("paragraph"),
                                    "Paragraph", matchCase, middle, 50);
        std::printf("  %s\n", matchCase ? "match case" : "ignoring case");
        bench::report("    Find Next, next match", near.perSearch * 1e6, "us");
        bench::report("    distance to the match", double(near.distance), "bytes");
        bench::report("    plain byte search over the same stretch", near.perPlain * 1e6, "us");
        nearPerSearch[matchCase ? 1 : 0] = near.perSearch;
    }
}

} // namespace

int main(int argc, char **argv)
{
    bench::BenchApp app(argc, argv);
    const qint64 large = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 50) << 20;

    MainWindow window;
    window.startUp(QString());
    window.resize(900, 700);
    window.show();
    auto *search = window.findChild<SearchController *>();
    if (!search) {
        std::printf("no search controller\n");
        return 1;
    }

    double small[2], big[2], line[2];
    QByteArray doc = bench::generateHtml(1 << 20);
    benchDocument(window, *search, "small document", doc, small);
    doc = bench::generateHtml(large);
    benchDocument(window, *search, "large document", doc, big);

    // Matches at set distances from the caret: the only occurrences of their markers.
    const qint64 from = doc.size() / 20;
    const qint64 farAway = qMin<qint64>(40 << 20, doc.size() - from - 1024);
    doc.insert(from + farAway, "FarAwayMarker");
    doc.insert(from + 1024, "NearbyMarker");
    window.rich()->setDocumentBytes(doc);
    struct Distance { const char *marker; qint64 bytes; };
    for (const Distance &d : {Distance{"NearbyMarker", 1024}, Distance{"FarAwayMarker", farAway}}) {
        std::printf("== a match %.1f KB away\n", d.bytes / 1024.0);
        for (bool matchCase : {false, true}) {
            const QByteArray marker(d.marker);
            const QString text = matchCase ? QString::fromLatin1(marker) : QString::fromLatin1(marker).toLower();
            // The better of a few runs: the first search in a fresh document also pays for one-off set-up.
            Timing best = measure(window, *search, text, marker, matchCase, from, 1);
            for (int run = 0; run < 3; ++run) {
                const Timing again = measure(window, *search, text, marker, matchCase, from, 1);
                if (again.perSearch < best.perSearch)
                    best = again;
            }
            const QByteArray name = "Find Next " + QByteArray::number(d.bytes >> 10) + " KB away, " +
                                    (matchCase ? "match case" : "ignoring case");
            bench::compare(name, best.perSearch * 1e3, "ms", "memmem over the same bytes", best.perPlain * 1e3);
            const double searchOnly = bench::seconds([&] {
                EditorSearch::findBytes(window.rich(), text, from, matchCase, false);
            });
            bench::report("    the search alone, without selecting the match", searchOnly * 1e3, "ms");
        }
    }

    // Minified: the same text on one line.
    doc.replace("\r\n", " ");
    benchDocument(window, *search, "large document on one line", doc, line);

    std::printf("== ratios\n");
    bench::compare("near match in the large document, ignoring case", big[0] * 1e6, "us", "small document",
                   small[0] * 1e6, "<= 1x");
    bench::compare("near match in the large document, match case", big[1] * 1e6, "us", "small document",
                   small[1] * 1e6, "<= 1x");
    bench::report("near match, one line / many lines, ignoring case", line[0] / big[0], "x");
    return 0;
}
