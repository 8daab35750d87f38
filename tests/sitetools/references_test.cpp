/*
 * Tests References: Extract must return each attribute value that holds a reference, each srcset
 * candidate and each CSS url(), with the 1-based line and column of its first character and a flag
 * for base href; it must skip comments, script bodies and attributes that are not references. Scan
 * must collect id and name anchors with their entities decoded. Neither may hang or report a place
 * outside the text when given truncated or random markup. The describe helper turns references
 * into "line:column text" strings, so each case compares as one joined line.
 */
#include "sitetools/references.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace tw;

namespace {

QStringList describe(const QList<References::Reference> &refs)
{
    QStringList out;
    // A reference in a base tag gets " (base)" appended, so the "../" of the base case reads "1:13
    // ../ (base)".
    for (const auto &r : refs)
        out << QStringLiteral("%1:%2 %3%4").arg(r.line).arg(r.column).arg(r.text, r.inBaseTag ? QStringLiteral(" (base)") : QString());
    return out;
}

struct ExtractCase {
    const char *what;
    const char *page;
    QStringList expected;
};

} // namespace

TEST(References, FindsEveryKindOfReferenceWithItsPlace)
{
    // Columns point at the first character of the value. In the first case the unquoted c.htm
    // follows two 16-character tags and "<a href=", so it starts at index 40, which is column 41.
    const ExtractCase cases[] = {
        {"quoting styles", "<a href=\"a.htm\"><A HREF='b.htm'><a href=c.htm>",
         {"1:10 a.htm", "1:26 b.htm", "1:41 c.htm"}},
        {"src, background, action, link, script src",
         "<img src=\"i.gif\">\n<body background=\"bg.jpg\">\n<form action=\"go.cgi\">\n<link rel=stylesheet href=\"s.css\">\n<script src=\"s.js\"></script>",
         {"1:11 i.gif", "2:19 bg.jpg", "3:15 go.cgi", "4:28 s.css", "5:14 s.js"}},
        {"base href is marked", "<base href=\"../\"><a href=\"x.htm\">", {"1:13 ../ (base)", "1:27 x.htm"}},
        {"srcset candidates", "<img srcset=\"a.png 1x, b.png 2x,c.png\">", {"1:14 a.png", "1:24 b.png", "1:33 c.png"}},
        {"url() in style attributes and blocks",
         "<p style=\"background: url('p.gif')\">\n<style>\n/* url(no.gif) */ body { background: URL( q.gif ) }\n</style>",
         {"1:28 p.gif", "3:43 q.gif"}},
        {"nothing in comments or script bodies",
         "<!-- <a href=\"c.htm\"> -->\n<script>var s = '<a href=\"s.htm\">';</script>\n<a href=\"after.htm\">",
         {"3:10 after.htm"}},
        {"id and name are not references", "<a name=\"n\" id=\"i\" title=\"href=x.htm\">", {}},
        {"columns count characters, lines count CR LF and CR",
         "\xF0\x9F\x98\x80<a href=\"e.htm\">\r\n<a href=\"f.htm\">\r<a href=\"g.htm\">",
         {"1:11 e.htm", "2:10 f.htm", "3:10 g.htm"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(References::Extract(QString::fromUtf8(c.page))).join(u'|').toStdString(),
                  c.expected.join(u'|').toStdString())
            << c.what;
}

TEST(References, CollectsAnchorsWithEntitiesDecoded)
{
    // The id inside the comment must not be collected, and the &amp; in the first id must come
    // back as a plain ampersand.
    const auto scan = References::Scan(QStringLiteral("<h1 id=\"top&amp;tail\"><a name=sec2>\n<!-- <p id=\"hidden\"> -->"));
    EXPECT_EQ(scan.anchors, (QSet<QString>{QStringLiteral("top&tail"), QStringLiteral("sec2")}));
    // Named, decimal and hex forms all decode to the same character, while an unknown name like
    // &bogus; and a bare trailing & are left exactly as written.
    EXPECT_EQ(References::DecodeEntities(QStringLiteral("a&amp;b&#38;c&#x26;d&bogus;e&")), QStringLiteral("a&b&c&d&bogus;e&"));
}

// Unfinished constructs end at the end of the text; random text of the characters markup is made
// of never hangs and every place found lies inside the text.
TEST(References, SurvivesBrokenAndRandomInput)
{
    const char *broken[] = {"<a href=\"x", "<!-- <a href=x>", "<script><a href=x>", "<style>url(", "<a href", "<a href=",
                            "<img srcset=\",,, ,\">", "<p style=\"url('\">", "<", "<<<a", "<a =x href=y.htm>"};
    // The results are ignored: these calls only have to return.
    for (const char *b : broken)
        References::Scan(QString::fromUtf8(b));
    // The stray "=x" before href must not hide the attribute after it; y.htm still starts at
    // column 12.
    EXPECT_EQ(describe(References::Extract(QStringLiteral("<a =x href=y.htm>"))), QStringList{"1:12 y.htm"});

    const QString alphabet = QStringLiteral("<>!-=\"' /\n\r*()url(hrefsrcsetstylescript#&;a\xE9");
    // A fixed seed gives every run the same 2000 texts, so a failure repeats.
    QRandomGenerator rng(27);
    for (int round = 0; round < 2000; ++round) {
        QString text;
        const int len = rng.bounded(200);
        for (int i = 0; i < len; ++i)
            text += alphabet[rng.bounded(int(alphabet.size()))];
        const auto refs = References::Extract(text);
        // CR and LF are counted separately, so a CR LF pair counts twice. The result is an upper
        // bound on the line count, not an exact one.
        const int lines = int(text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r'))) + 1;
        for (const auto &r : refs) {
            ASSERT_GE(r.line, 1) << text.toStdString();
            ASSERT_LE(r.line, lines) << text.toStdString();
            ASSERT_GE(r.column, 1) << text.toStdString();
        }
    }
}
