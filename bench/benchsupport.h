#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdio>

// Small helpers shared by the benchmarks: timing, peak memory, and a generated HTML corpus.
namespace tw::bench {

// Resets the process's peak resident size so the next peakKb() measures from here.
inline void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
inline qint64 rssKb() { return statusKb("VmRSS:"); }
inline qint64 peakKb() { return statusKb("VmHWM:"); }

template <typename F>
double seconds(F &&f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e9;
}

// HTML with attributes, comments, script blocks holding "<", braces and backslashes, CR LF.
inline QByteArray generateHtml(qint64 bytes)
{
    static const QByteArray block =
        "<TABLE BORDER=\"1\" WIDTH=\"100%\"><TR><TD CLASS=\"cell\">Some text {braces} and a back\\slash</TD></TR></TABLE>\r\n"
        "<!-- a comment with <b>markup</b> inside -->\r\n"
        "<P ALIGN=\"left\">Paragraph &amp; more text, caf\xc3\xa9 \xe2\x82\xac 12 &lt; 13</P>\r\n"
        "<SCRIPT LANGUAGE=\"JavaScript\">\r\nfunction f(a) { if (a < 3) { return \"<\\\\\"; } }\r\n</SCRIPT>\r\n"
        "<A HREF=\"page.htm\"><IMG SRC=\"pic.gif\" ALT=\"pic\"></A><BR>\r\n";
    QByteArray out;
    out.reserve(bytes + block.size());
    out += "<HTML>\r\n<HEAD><TITLE>Benchmark</TITLE></HEAD>\r\n<BODY>\r\n";
    while (out.size() < bytes)
        out += block;
    out += "</BODY>\r\n</HTML>\r\n";
    return out;
}

// Appends one figure, as a JSON object on its own line, to the file named by $TW_BENCH_JSON (the
// run's results file, bench/run.sh sets it). The fields are the ones bench/peers.py writes, so one
// file holds every figure of a run. `refValue` <= 0 means the figure has no reference.
inline void writeFigure(const char *name, double value, const char *unit, const char *reference = nullptr,
                        double refValue = 0, const char *target = nullptr)
{
    const QByteArray path = qgetenv("TW_BENCH_JSON");
    if (path.isEmpty())
        return;
    QJsonObject o;
    o.insert(QStringLiteral("name"), QString::fromUtf8(name));
    o.insert(QStringLiteral("value"), value);
    o.insert(QStringLiteral("unit"), QString::fromUtf8(unit));
    o.insert(QStringLiteral("reference"), reference ? QJsonValue(QString::fromUtf8(reference)) : QJsonValue());
    o.insert(QStringLiteral("reference_value"), refValue > 0 ? QJsonValue(refValue) : QJsonValue());
    o.insert(QStringLiteral("ratio"), refValue > 0 ? QJsonValue(value / refValue) : QJsonValue());
    o.insert(QStringLiteral("target"), target ? QJsonValue(QString::fromUtf8(target)) : QJsonValue());
    o.insert(QStringLiteral("note"), QString());
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::Append))
        f.write(QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n');
}

// One measured value: printed, and written to the results file; `target` is a bound on the value
// itself ("<= 20 ms"), or nullptr.
inline void report(const char *what, double value, const char *unit, const char *target = nullptr)
{
    std::printf("  %-48s %10.3f %s%s%s\n", what, value, unit, target ? "  target " : "", target ? target : "");
    std::fflush(stdout);
    writeFigure(what, value, unit, nullptr, 0, target);
}

// A value beside its reference measured in the same run: printed with the ratio and the target
// (a ratio such as "<= 3x", or nullptr), and written to the results file with both.
inline void compare(const char *what, double value, const char *unit, const char *reference, double refValue,
                    const char *target = nullptr)
{
    const double ratio = refValue > 0 ? value / refValue : 0;
    std::printf("  %-48s %10.3f %-3s %7.2fx  beside %s (%.3f %s)%s%s\n", what, value, unit, ratio, reference,
                refValue, unit, target ? "  target " : "", target ? target : "");
    std::fflush(stdout);
    writeFigure(what, value, unit, reference, refValue, target);
}

} // namespace tw::bench
