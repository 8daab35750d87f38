#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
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

inline void report(const char *what, double value, const char *unit)
{
    std::printf("  %-48s %10.3f %s\n", what, value, unit);
    std::fflush(stdout);
}

} // namespace tw::bench
