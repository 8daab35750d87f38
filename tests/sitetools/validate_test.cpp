#include "sitetools/validate.h"
#include "support/fifo.h"
#include "support/testenv.h"

#include <QDir>
#include <QStringEncoder>

#include <thread>
#include <vector>

using namespace tw;
using Severity = SiteFinding::Severity;

namespace {

// The head must stay ASCII, because the 8-bit file case turns it into bytes with toLatin1.
const QString kHead = QStringLiteral("<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n");
const QString kTail = QStringLiteral("</body></html>\n");

// The page framed by a complete head, so only the body's problems are reported; its first line is
// line 3.
QString page(const QString &body)
{
    return kHead + body + kTail;
}

// Line and column must match exactly, but message only has to occur somewhere inside the finding's
// text.
struct Expected
{
    Severity severity;
    int line;
    int column;
    const char *message; // a part of it
};

// Returns true as soon as one finding matches all four parts of e. Other findings in the list do
// not matter.
bool has(const QList<SiteFinding> &findings, const Expected &e)
{
    for (const SiteFinding &f : findings)
        if (f.severity == e.severity && f.line == e.line && f.column == e.column
            && f.message.contains(QLatin1String(e.message)))
            return true;
    return false;
}

// One indented line per finding, streamed after a failed expectation so the whole list shows in
// the test output.
std::string listed(const QList<SiteFinding> &findings)
{
    std::string out;
    for (const SiteFinding &f : findings)
        out += QStringLiteral("  %1:%2 %3 %4\n")
                   .arg(f.line)
                   .arg(f.column)
                   .arg(f.severity == Severity::Error ? QLatin1String("error") : QLatin1String("warning"))
                   .arg(f.message)
                   .toStdString();
    return out;
}

TEST(Validate, ReportsEachKindOfProblemWhereItIs)
{
    struct Case
    {
        const char *name;
        QString text;
        Expected expected;
    };
    QString nul = page(QStringLiteral("<p>a"));
    nul.insert(nul.indexOf(QLatin1String("<p>a")) + 4, QChar(0));
    nul.insert(nul.indexOf(kTail), QStringLiteral("\n<foo>x</foo>"));
    // The columns below follow from the bodies. For the unclosed element, "<p>x " is 5 characters,
    // so <b> is at column 6. On the later emoji line, "<p>" plus two code units plus a space is 6,
    // so <foo> is at 7.
    const Case cases[] = {
        {"unclosed element", page(QStringLiteral("<p>x <b>bold\n</p>\n")), {Severity::Warning, 3, 6, "missing </b>"}},
        {"unknown element", page(QStringLiteral("<p>x<foo>y</foo></p>\n")), {Severity::Error, 3, 5, "<foo> is not recognized"}},
        {"no doctype", QStringLiteral("<html><head><title>t</title></head><body><p>x</p></body></html>\n"),
         {Severity::Warning, 1, 1, "missing <!DOCTYPE> declaration"}},
        {"no title", QStringLiteral("<!DOCTYPE html>\n<html>\n<head></head><body><p>x</p></body></html>\n"),
         {Severity::Warning, 3, 1, "inserting missing 'title' element"}},
        {"repeated attribute", page(QStringLiteral("<p><a href=\"x\" href=\"y\">z</a></p>\n")),
         {Severity::Warning, 3, 4, "repeated attribute \"href\""}},
        {"invalid attribute value", page(QStringLiteral("<p>\n<img src=\"a.gif\" alt=\"a\" align=\"middel\"></p>\n")),
         {Severity::Warning, 4, 1, "attribute \"align\" has invalid value \"middel\""}},
        {"unknown attribute", page(QStringLiteral("<p bogus=\"1\">x</p>\n")),
         {Severity::Warning, 3, 1, "proprietary attribute \"bogus\""}},
        {"missing alt", page(QStringLiteral("<p>\n  <img src=\"a.gif\"></p>\n")),
         {Severity::Warning, 4, 3, "<img> lacks \"alt\" attribute"}},
        // Columns are the editor's: a tab counts one, and so does a character of the Basic
        // Multilingual Plane; one beyond it counts two, as in a QString.
        {"after tabs", page(QStringLiteral("\t\t<p>x<foo>y</foo></p>\n")), {Severity::Error, 3, 7, "<foo>"}},
        {"after accents", page(QStringLiteral("<p>\u00e9\u00e9<foo>y</foo></p>\n")), {Severity::Error, 3, 6, "<foo>"}},
        {"after an emoji", page(QStringLiteral("<p>\U0001F600<foo>y</foo></p>\n")), {Severity::Error, 3, 6, "<foo>"}},
        {"after emoji on a later line",
         page(QStringLiteral("<p>\U0001F600\U0001F600</p>\n<p>\U0001F600x</p>\n<p>\U0001F600 <foo>y</foo></p>\n")),
         {Severity::Error, 5, 7, "<foo>"}},
        {"CR LF lines", QStringLiteral("<!DOCTYPE html>\r\n<html><head><title>t</title></head><body>\r\n<p>\r\n"
                                       "<foo>y</foo></p></body></html>\r\n"),
         {Severity::Error, 4, 1, "<foo>"}},
        {"CR lines", QStringLiteral("<!DOCTYPE html>\r<html><head><title>t</title></head><body>\r<p>\r"
                                    "<foo>y</foo></p></body></html>\r"),
         {Severity::Error, 4, 1, "<foo>"}},
        {"after a NUL character", nul, {Severity::Error, 4, 1, "<foo>"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Findings must carry the path they were given, even though no such file exists, and an
        // empty reference field.
        const QList<SiteFinding> findings = Validate::Text(QStringLiteral("/site/page.htm"), c.text);
        EXPECT_TRUE(has(findings, c.expected)) << listed(findings);
        for (const SiteFinding &f : findings) {
            EXPECT_EQ(f.file, QStringLiteral("/site/page.htm"));
            EXPECT_TRUE(f.reference.isEmpty());
        }
    }
}

TEST(Validate, CleanPagesGiveNoFindings)
{
    // The third page is complete on its own with CR LF breaks, so no page() frame is used.
    const QString pages[] = {
        page(QStringLiteral("<p>Plain <b>bold</b> and <a href=\"x.htm\">a link</a>.</p>\n")),
        page(QStringLiteral("<table>\n<tr><td>\u00e9\U0001F600</td></tr>\n</table>\n<img src=\"a.gif\" alt=\"\">\n")),
        QStringLiteral("<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>t</title>\r\n"
                       "</head>\r\n<body>\r\n<p>x</p>\r\n</body>\r\n</html>\r\n"),
    };
    for (const QString &text : pages) {
        SCOPED_TRACE(text.toStdString());
        const QList<SiteFinding> findings = Validate::Text(QStringLiteral("p.htm"), text);
        EXPECT_TRUE(findings.isEmpty()) << listed(findings);
    }
}

TEST(Validate, MessagesAreSingleLinesOfText)
{
    // The library quotes the page's own text back, line breaks and control characters included.
    const QList<SiteFinding> findings = Validate::Text(
        QStringLiteral("p.htm"), page(QStringLiteral("<p><img src=\"a.gif\" alt=\"a\" align=\"mid\ndle\x1b[2J\"></p>\n")));
    // The newline in the quoted value must become a space, as "mid dle" shows.
    ASSERT_TRUE(has(findings, {Severity::Warning, 3, 4, "attribute \"align\" has invalid value \"mid dle"}))
        << listed(findings);
    for (const SiteFinding &f : findings)
        for (QChar c : f.message)
            EXPECT_GE(c.unicode(), 0x20) << f.message.toStdString();
}

TEST(Validate, ManyProblemsAreCountedPastTheListed)
{
    // Thirty thousand unknown elements, each an error and two warnings: ten thousand listed, the
    // rest counted in one closing error so a caller still sees the page fail.
    QString body;
    // Each <foo> gives one error and two warnings, in that order, so 30000 elements give 90000
    // findings.
    for (int i = 0; i < 30000; ++i)
        body += QStringLiteral("<p>x<foo>y</foo></p>\n");
    const QList<SiteFinding> findings = Validate::Text(QStringLiteral("p.htm"), page(body));
    // 3333 whole triples fill 9999 slots and one more error fills the 10000th. That lists 3334
    // errors and 6666 warnings, leaving 26666 and 53334, which the message reports.
    ASSERT_EQ(findings.size(), 10001);
    const SiteFinding &last = findings.last();
    EXPECT_EQ(last.severity, Severity::Error);
    EXPECT_EQ(last.line, 0);
    EXPECT_EQ(last.message.toStdString(), "26666 more errors and 53334 more warnings are not listed.");
}

TEST(Validate, ParallelCallsGiveTheSerialAnswers)
{
    QList<QString> pages;
    for (int i = 0; i < 16; ++i)
        pages.append(page(QStringLiteral("<p>x\n").repeated(i) + QStringLiteral("<p bogus=1><foo>%1</foo>\n").arg(i)));
    QList<QList<SiteFinding>> serial;
    for (const QString &p : pages)
        serial.append(Validate::Text(QStringLiteral("p.htm"), p));

    // The list is sized before the threads start, so the threads only assign to existing slots and
    // never grow it.
    QList<QList<SiteFinding>> parallel(pages.size());
    std::vector<std::thread> threads;
    // Thread t takes pages t, t+4, t+8 and t+12, so no two threads write the same slot. Twenty
    // rounds keep the calls overlapping.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (qsizetype i = t; i < pages.size(); i += 4)
                    parallel[i] = Validate::Text(QStringLiteral("p.htm"), pages[i]);
        });
    for (std::thread &t : threads)
        t.join();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        // Each slot must end with exactly the findings of the serial run, in the same order.
        ASSERT_EQ(parallel[i].size(), serial[i].size());
        ASSERT_TRUE(has(serial[i], {Severity::Error, 3 + int(i), 12, "<foo> is not recognized"})) << listed(serial[i]);
        for (qsizetype k = 0; k < serial[i].size(); ++k) {
            EXPECT_EQ(parallel[i][k].line, serial[i][k].line);
            EXPECT_EQ(parallel[i][k].column, serial[i][k].column);
            EXPECT_EQ(parallel[i][k].message, serial[i][k].message);
        }
    }
}

class ValidateFile : public test::TempHome
{
};

TEST_F(ValidateFile, ReadsPagesAsDocumentsAreRead)
{
    // The error follows characters that every encoding must decode as one each; "К" is U+041A, whose
    // UTF-16 code unit holds the byte 0x1A that marks binary files in 8-bit text.
    const QString text = page(QStringLiteral("<p>\u00e9\u20ac\u041a<foo>y</foo></p>\n"));
    // The encoder must outlive what it gives back: it is converted to bytes here, not later.
    const auto utf16 = [&](QStringConverter::Encoding encoding) -> QByteArray {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return encoder(text);
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int column;
    };
    // The UTF-16 cases start with a byte-order mark, and the UTF-8 cases are given both with and
    // without one.
    const Case cases[] = {
        {"UTF-8", text.toUtf8(), 7},
        {"UTF-8 with a byte-order mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), 7},
        {"UTF-16 little-endian", utf16(QStringConverter::Utf16LE), 7},
        {"UTF-16 big-endian", utf16(QStringConverter::Utf16BE), 7},
        // Windows-1252: e acute, the euro sign, then no third character.
        {"8-bit", kHead.toLatin1() + "<p>\xe9\x80<foo>y</foo></p>\n" + kTail.toLatin1(), 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("page.htm"), c.bytes);
        const QList<SiteFinding> findings = Validate::File(path);
        EXPECT_TRUE(has(findings, {Severity::Error, 3, c.column, "<foo> is not recognized"})) << listed(findings);
        ASSERT_FALSE(findings.isEmpty());
        // The first finding's file must be the exact path that was passed in.
        EXPECT_EQ(findings.first().file, path);
    }
}

TEST_F(ValidateFile, UnreadableFilesGiveOneFinding)
{
    // The folder is named like a page, so only its type can tell Validate::File it is not a file.
    QDir().mkpath(path(QStringLiteral("folder.htm")));
    // This file contains the byte 0x1A, the marker of binary data.
    const QString binary = writeFile(QStringLiteral("binary.htm"), QByteArray("<p>x\x1a</p>"));
    // Larger than the parser is given, without taking the space: a sparse file.
    const QString huge = writeFile(QStringLiteral("huge.htm"), QByteArray("<p>"));
    // 257 MiB is one MiB over the 256 MB limit named in the expected message.
    ASSERT_TRUE(QFile::resize(huge, 257 * 1024 * 1024));
    test::Fifo fifo(path(QStringLiteral("pipe.htm")));
    ASSERT_TRUE(fifo.isMade());
    struct Case
    {
        QString path;
        const char *message;
    };
    const Case cases[] = {
        {path(QStringLiteral("missing.htm")), "The file does not exist."},
        {path(QStringLiteral("folder.htm")), "The file cannot be read: The path names a folder, not a file."},
        {path(QStringLiteral("pipe.htm")), "The file cannot be read: The path names a device or a pipe, not a file."},
        {binary, "The file contains binary data."},
        {huge, "The page is too large to check (more than 256 MB)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QList<SiteFinding> findings = Validate::File(c.path);
        // Each path must give exactly one finding: the error explains why nothing was checked, so
        // no markup findings follow it.
        ASSERT_EQ(findings.size(), 1) << listed(findings);
        EXPECT_EQ(findings[0].file, c.path);
        EXPECT_EQ(findings[0].line, 0);
        EXPECT_EQ(findings[0].severity, Severity::Error);
        EXPECT_EQ(findings[0].message.toStdString(), c.message);
    }
    // released() turns true only if the Fifo's watcher once opened the pipe for writing while a
    // reader held it. Staying false means no reader was found holding it open, so Validate::File
    // did not wait on the pipe.
    EXPECT_FALSE(fifo.released());
}

TEST(Tidied, RepairsThePageKeepingItsLineBreaks)
{
    struct Case
    {
        const char *name;
        QString lineBreak;
    };
    // The same page is checked with each kind of line break, and the tidied page must keep it.
    const Case cases[] = {{"LF", QStringLiteral("\n")}, {"CR LF", QStringLiteral("\r\n")}, {"CR", QStringLiteral("\r")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = QStringLiteral("<html>\n<head><title>t</title></head><body>\n<p>x <b>y\u00e9</p>\n</body></html>\n");
        text.replace(QLatin1Char('\n'), c.lineBreak);
        // The error starts non-empty, so the check below proves that Tidied clears it on success.
        QString error = QStringLiteral("stale");
        const QString tidied = Validate::Tidied(text, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // Tidy adds the doctype the page lacks and ends it with the page's own break.
        EXPECT_TRUE(tidied.startsWith(QStringLiteral("<!DOCTYPE html>") + c.lineBreak)) << tidied.toStdString();
        EXPECT_TRUE(tidied.contains(QStringLiteral("<p>x <b>y\u00e9</b></p>"))) << tidied.toStdString();
        QString others = tidied;
        // Once every line break of the chosen kind is removed, no CR or LF may be left, so no
        // other break was mixed in.
        others.remove(c.lineBreak);
        EXPECT_FALSE(others.contains(QLatin1Char('\r')) || others.contains(QLatin1Char('\n'))) << tidied.toStdString();
        // The repaired page must not name the program that tidied it.
        EXPECT_FALSE(tidied.contains(QLatin1String("generator")));
    }
}

TEST(Tidied, RefusesAPageWithErrorsItCannotRepair)
{
    QString error;
    EXPECT_TRUE(Validate::Tidied(page(QStringLiteral("<p>\n  x<foo>y</foo></p>\n")), &error).isEmpty());
    EXPECT_EQ(error.toStdString(), "The page has errors to correct first: line 4, column 4: <foo> is not recognized!");
}

} // namespace
