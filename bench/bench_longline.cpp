// Typing into one very long line (a minified page) with the editor control alone, as the editor
// draws it today and with the line's text cut into short runs by look-alike styles, so that the
// editor's cache of measured runs serves a re-layout after a key. Each measurement runs in a
// process of its own, so that its memory is its own:
//
//   bench_longline [MB of the longest line]        every figure, side by side
//   bench_longline today|split BYTES KEYS varied|repeated
#include "benchsupport.h"
#include "platform/editorcontrol.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <ctime>

using namespace tw;

namespace {

// Lines at least this long are cut into runs.
constexpr qsizetype kLongLine = 32 * 1024;
// The editor keeps the measured widths of runs shorter than this.
constexpr qsizetype kCachedRun = 30;
// A token longer than a run is cut this often from its start (later to reach a character's start).
constexpr qsizetype kTokenPiece = 26;
static_assert(kTokenPiece + 3 < kCachedRun, "a piece moved on to a character's start stays cached");
// The styles that look like style s are s + kVariantStep * k, k = 0..3.
constexpr int kVariantStep = 64;
constexpr int kVariants = 4;

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

inline bool isCharStart(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Cuts long lines into runs by their content, and keeps the cuts up to date as the text changes.
class RunCutter
{
public:
    explicit RunCutter(EditorControl *editor) : m_editor(editor)
    {
        QObject::connect(editor, &QsciScintillaBase::SCN_MODIFIED, editor,
                         [this](int position, int type, const char *, int length, int, int, int, int, int, int) {
                             if (type & QsciScintillaBase::SC_MOD_INSERTTEXT)
                                 changed(position, length);
                             else if (type & QsciScintillaBase::SC_MOD_DELETETEXT)
                                 changed(position, 0);
                         });
    }

    // Gives the variants of `base` its look.
    void defineVariants(int base)
    {
        for (int k = 1; k < kVariants; ++k) {
            const int v = base + kVariantStep * k;
            QByteArray face(256, '\0');
            m_editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, base, face.data());
            face.truncate(qstrlen(face.constData()));
            m_editor->SendScintilla(QsciScintillaBase::SCI_STYLESETFONT, v, face.constData());
            for (auto [get, set] : {std::pair{QsciScintillaBase::SCI_STYLEGETSIZE, QsciScintillaBase::SCI_STYLESETSIZE},
                                    {QsciScintillaBase::SCI_STYLEGETBOLD, QsciScintillaBase::SCI_STYLESETBOLD},
                                    {QsciScintillaBase::SCI_STYLEGETITALIC, QsciScintillaBase::SCI_STYLESETITALIC},
                                    {QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::SCI_STYLESETFORE},
                                    {QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::SCI_STYLESETBACK}})
                m_editor->SendScintilla(set, v, m_editor->SendScintilla(get, base));
        }
    }

    void cutAll()
    {
        const long lines = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        for (long line = 0; line < lines; ++line) {
            const long start = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
            const long end = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
            if (end - start >= kLongLine)
                cut(start, start, end, end);
        }
    }

private:
    void changed(qsizetype position, qsizetype length)
    {
        if (m_cutting)
            return;
        const long line = m_editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)position);
        const long lineStart = m_editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        const long lineEnd = m_editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line);
        if (lineEnd - lineStart < kLongLine)
            return;
        // Back to a cut that depends on nothing after it: a tag's or a word's start.
        qsizetype from = position;
        while (from > lineStart) {
            const QByteArray two = m_editor->byteRange(from - 1, 2);
            if (two.size() == 2 && (two[1] == '<' || (isBlank(two[0]) && !isBlank(two[1]))))
                break;
            --from;
        }
        cut(lineStart, from, position + length, lineEnd);
    }

    // Cuts [from, lineEnd) of the line that starts at lineStart, from a token's start, until the
    // new cuts meet the old ones past `changeEnd`.
    void cut(qsizetype lineStart, qsizetype from, qsizetype changeEnd, qsizetype lineEnd)
    {
        m_cutting = true;
        const QByteArrayView text = m_editor->documentView();
        int prevVariant = -1;
        if (from > lineStart)
            prevVariant = int(m_editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, (unsigned long)(from - 1))) / kVariantStep;
        QByteArray styles;
        qsizetype runStart = from, nextPiece = from + kTokenPiece;
        qsizetype end = lineEnd;
        // The styles before the change, read a block at a time.
        QByteArray block;
        qsizetype blockStart = -1;
        auto oldStyle = [&](qsizetype at) {
            if (blockStart < 0 || at < blockStart || at >= blockStart + block.size()) {
                blockStart = at;
                const qsizetype n = std::min<qsizetype>(64 * 1024, lineEnd - at);
                QByteArray cells(2 * n + 2, '\0');
                struct
                {
                    long min, max;
                    char *text;
                } range{long(at), long(at + n), cells.data()};
                m_editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEDTEXT, 0UL, &range);
                block.resize(n);
                for (qsizetype k = 0; k < n; ++k)
                    block[k] = cells[2 * k + 1];
            }
            return int(static_cast<unsigned char>(block[at - blockStart]));
        };
        auto baseAt = [&](qsizetype at) { return oldStyle(at) % kVariantStep; };
        int runBase = baseAt(from);
        auto closeRun = [&](qsizetype at) {
            quint32 h = 2166136261u;
            for (qsizetype i = runStart; i < at; ++i)
                h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
            int v = int(h >> 24) % kVariants;
            if (v == prevVariant)
                v = (v + 1) % kVariants;
            styles.append(at - runStart, char(runBase + kVariantStep * v));
            prevVariant = v;
            runStart = at;
        };
        for (qsizetype i = from + 1; i <= lineEnd; ++i) {
            if (i == lineEnd) {
                closeRun(i);
                break;
            }
            const int base = baseAt(i);
            const char c = text[i];
            bool hard = base != runBase || c == '<' || (isBlank(text[i - 1]) && !isBlank(c));
            if (hard) {
                if (runStart != i)
                    closeRun(i);
                // Past the change, the old cuts from here on are the ones this would make.
                if (i > changeEnd && oldStyle(i - 1) / kVariantStep == prevVariant) {
                    end = i;
                    break;
                }
                nextPiece = i + kTokenPiece;
                runBase = base;
            } else if (i >= nextPiece && isCharStart(c)) {
                closeRun(i);
                nextPiece = i + kTokenPiece;
            }
        }
        m_editor->SendScintilla(QsciScintillaBase::SCI_STARTSTYLING, (unsigned long)from);
        m_editor->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, (unsigned long)(end - from), styles.constData());
        m_cutting = false;
    }

    EditorControl *m_editor;
    bool m_cutting = false;
};

QByteArray repeatedLine(qint64 bytes)
{
    QByteArray doc = bench::generateHtml(bytes);
    doc.replace("\r\n", " ");
    doc.truncate(bytes);
    return doc + "\r\n<P>second line</P>\r\n";
}

// Text that does not repeat itself, as real pages' text does not.
QByteArray variedLine(qint64 bytes)
{
    QByteArray doc = repeatedLine(bytes);
    quint32 seed = 1;
    for (qsizetype i = 0; i + 2 < doc.size() - 20; ++i) {
        seed = seed * 1103515245u + 12345u;
        const unsigned r = (seed >> 16) % 40;
        doc[i] = r < 6 ? ' ' : r == 6 ? '<' : char('a' + r % 26);
    }
    return doc;
}

int measureOne(const QByteArray &mode, qint64 bytes, int keys, bool varied, const QString &shotPath)
{
    const bool split = mode == "split";
    EditorControl editor;
    editor.setEditorFont(QFont(QStringLiteral("Courier New"), 9));
    editor.resize(900, 700);
    editor.show();
    QApplication::processEvents();
    // The page itself is kept for the check at the end; it is not the editor's memory.
    const QByteArray doc = varied ? variedLine(bytes) : repeatedLine(bytes);
    const qint64 rssEmpty = bench::rssKb();

    RunCutter *cutter = nullptr;
    double cutTime = 0;
    const long middle = long(doc.indexOf('\n') / 2);
    // From the load to the first paint at the middle of the line: the layouts it takes are the
    // window's longest block on opening such a page.
    const double first = bench::seconds([&] {
        editor.setDocumentBytes(doc);
        if (split) {
            cutter = new RunCutter(&editor);
            cutter->defineVariants(0);
            // Room for every run of the line: the cache keeps an entry in one of two places.
            editor.SendScintilla(QsciScintillaBase::SCI_SETPOSITIONCACHE, std::max<long>(65536, long(bytes / 2)));
            cutTime = bench::seconds([&] { cutter->cutAll(); });
        }
        editor.setByteSelection(middle, middle);
        editor.setFocus();
        editor.viewport()->repaint();
        QApplication::processEvents();
    });
    const qint64 rssShown = bench::rssKb();
    // The process's CPU time as well as the wall time: on a busy machine the wall time also counts
    // other programs' turns.
    auto cpuSeconds = [] {
        timespec ts{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return ts.tv_sec + ts.tv_nsec / 1e9;
    };
    const double cpuBefore = cpuSeconds();
    double total = 0, worst = 0;
    for (int i = 0; i < keys; ++i) {
        const double one = bench::seconds([&] {
            QTest::keyClick(&editor, Qt::Key(Qt::Key_A + i % 26));
            QApplication::processEvents();
            editor.viewport()->repaint();
        });
        total += one;
        worst = std::max(worst, one);
    }
    const double cpuPerKey = (cpuSeconds() - cpuBefore) / std::max(1, keys);
    const double repaint = bench::seconds([&] { editor.viewport()->repaint(); });
    const qint64 rssTyped = bench::rssKb();
    if (!shotPath.isEmpty()) {
        editor.grab().save(shotPath + QStringLiteral(".middle.png"), "PNG");
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 0UL);
        editor.viewport()->repaint();
        editor.grab().save(shotPath + QStringLiteral(".start.png"), "PNG");
    }
    // Only the keys changed the bytes.
    QByteArray expected = doc;
    QByteArray typed;
    for (int i = 0; i < keys; ++i)
        typed += char('a' + i % 26);
    expected.insert(middle, typed);
    const bool same = editor.documentBytes() == expected;
    std::printf("%.6f %.6f %.6f %.6f %.6f %lld %lld %d %.6f\n", first, total / std::max(1, keys), worst, repaint,
                cutTime, rssShown - rssEmpty, rssTyped - rssEmpty, same ? 1 : 0, cpuPerKey);
    delete cutter;
    return 0;
}

struct Figures
{
    double first = 0, perKey = 0, worst = 0, repaint = 0, cut = 0, cpuPerKey = 0;
    double rssShownMb = 0, rssTypedMb = 0;
    bool bytesKept = false;
    bool ok = false;
};

Figures run(const QString &self, const char *mode, qint64 bytes, int keys, bool varied, const QString &shot)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(self, {QString::fromLatin1(mode), QString::number(bytes), QString::number(keys),
                   varied ? QStringLiteral("varied") : QStringLiteral("repeated"), shot});
    p.waitForFinished(-1);
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split('\n').last().split(' ');
    Figures r;
    if (f.size() < 9)
        return r;
    r.first = f[0].toDouble();
    r.perKey = f[1].toDouble();
    r.worst = f[2].toDouble();
    r.repaint = f[3].toDouble();
    r.cut = f[4].toDouble();
    r.rssShownMb = f[5].toDouble() / 1024;
    r.rssTypedMb = f[6].toDouble() / 1024;
    r.bytesKept = f[7] == "1";
    r.cpuPerKey = f[8].toDouble();
    r.ok = true;
    return r;
}

void reportPair(const QByteArray &label, const Figures &today, const Figures &split)
{
    auto row = [&](const char *what, double a, double b, const char *unit) {
        const QByteArray name = label + ": " + what;
        bench::report((name + ", today").constData(), a, unit);
        bench::compare((name + ", runs cut").constData(), b, unit, "today", a);
    };
    row("load to first paint at the middle", today.first * 1e3, split.first * 1e3, "ms");
    row("per key with its repaint", today.perKey * 1e3, split.perKey * 1e3, "ms");
    row("CPU per key with its repaint", today.cpuPerKey * 1e3, split.cpuPerKey * 1e3, "ms");
    row("slowest key with its repaint", today.worst * 1e3, split.worst * 1e3, "ms");
    row("repaint without a change", today.repaint * 1e3, split.repaint * 1e3, "ms");
    row("memory shown (RSS above empty)", today.rssShownMb, split.rssShownMb, "MB");
    row("memory after typing (RSS above empty)", today.rssTypedMb, split.rssTypedMb, "MB");
    bench::report((label + ": cutting the line into runs").constData(), split.cut * 1e3, "ms");
    std::printf("  bytes as typed: today %s, runs cut %s\n", today.bytesKept ? "yes" : "NO",
                split.bytesKept ? "yes" : "NO");
}

qsizetype differingPixels(const QImage &a, const QImage &b)
{
    qsizetype n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// geany's CPU per key typing at the end of the same line, under a virtual display (bench/peers.py).
void geanyTyping(const QString &path, const QByteArray &page)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(page.left(page.indexOf('\r'))); // the long line alone, without a line break after it
    f.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("python3"), {QStringLiteral(TW_BENCH_PEERS), QStringLiteral("."),
                                        QStringLiteral("--geany-typing"), path, QStringLiteral("--rounds"),
                                        QStringLiteral("3")});
    p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput().trimmed();
    if (out.startsWith("geany_ms_per_key "))
        bench::report("1 MB line: geany, CPU per key (its own process)", out.mid(17).toDouble(), "ms");
    else
        std::printf("  1 MB line: geany %s\n", out.isEmpty() ? "not measured" : out.constData());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc >= 5)
        return measureOne(argv[1], QByteArray(argv[2]).toLongLong(), QByteArray(argv[3]).toInt(),
                          QByteArray(argv[4]) == "varied", argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString());

    const qint64 longestMb = argc > 1 ? QByteArray(argv[1]).toLongLong() : 30;
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir shots;
    std::printf("== typing into one long line, today and with its text cut into short runs\n");
    struct Case
    {
        QByteArray label;
        qint64 bytes;
        int keys;
        bool varied;
    };
    const Case cases[] = {
        {"1 MB line", 1 << 20, 20, false},
        {"1 MB line of varied words", 1 << 20, 20, true},
        {QByteArray::number(longestMb) + " MB line", longestMb << 20, 3, false},
        {QByteArray::number(longestMb) + " MB line of varied words", longestMb << 20, 3, true},
    };
    for (const Case &c : cases) {
        const QString a = shots.filePath(QStringLiteral("today.png")), b = shots.filePath(QStringLiteral("split.png"));
        const Figures today = run(self, "today", c.bytes, c.keys, c.varied, a);
        const Figures split = run(self, "split", c.bytes, c.keys, c.varied, b);
        if (!today.ok || !split.ok) {
            std::printf("  %s: a measurement failed\n", c.label.constData());
            continue;
        }
        reportPair(c.label, today, split);
        for (const char *place : {"start", "middle"}) {
            const QString suffix = QStringLiteral(".%1.png").arg(QLatin1String(place));
            const QImage ia = QImage(a + suffix).convertToFormat(QImage::Format_RGB32);
            const QImage ib = QImage(b + suffix).convertToFormat(QImage::Format_RGB32);
            std::printf("  %s: screenshots at the line's %s: %s\n", c.label.constData(), place,
                        ia.isNull() || ia.size() != ib.size() ? "missing"
                        : ia == ib                            ? "identical"
                                                              : qPrintable(QStringLiteral("%1 pixels differ")
                                                                               .arg(differingPixels(ia, ib))));
        }
        if (c.bytes == 1 << 20 && !c.varied)
            geanyTyping(shots.filePath(QStringLiteral("line.htm")), repeatedLine(c.bytes));
    }
    return 0;
}
