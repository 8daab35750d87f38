#include "authoring/colourcoding.h"
#include "util/utility.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tw;

namespace {

const QByteArray kPrologue = ColourCoding::rtfPrologue();

QByteArray body(const QByteArray &rtf)
{
    // The converted text between the prologue and the closing brace.
    if (!rtf.startsWith(kPrologue) || !rtf.endsWith('}'))
        return "<malformed>";
    return rtf.mid(kPrologue.size(), rtf.size() - kPrologue.size() - 1);
}

// The colouring steps written out one by one over whole strings, the way they read: slow, and
// the yardstick the single-pass conversion has to match.
QByteArray literalSteps(const QByteArray &text)
{
    QList<QByteArray> chunks;
    for (qsizetype at = 0; at < text.size(); at += ColourCoding::kChunkSize)
        chunks.append(text.mid(at, ColourCoding::kChunkSize));
    if (chunks.isEmpty())
        chunks.append(QByteArray());
    QByteArray converted;
    for (QByteArray chunk : chunks) {
        chunk = ReplaceAll(chunk, "\\", "\\\\");
        chunk = ReplaceAll(chunk, "{", "\\{");
        chunk = ReplaceAll(chunk, "}", "\\}");
        chunk = ReplaceAll(chunk, "<", "\\cf9 <");
        chunk = ReplaceAll(chunk, ">", ">\\cf1 ");
        chunk = ReplaceAll(chunk, "<!--", "\\cf15 <!--");
        chunk = ReplaceAll(chunk, "\r", "\\par");
        converted += chunk;
    }
    qsizetype p = converted.toUpper().indexOf("<SCRIPT");
    while (p >= 0) {
        const qsizetype e = converted.toUpper().indexOf("</SCRIPT>", p);
        if (e < 0)
            break;
        QByteArray block = converted.mid(p, e - p + 9);
        block = ReplaceAll(block, "\\cf9 ", "");
        block = ReplaceAll(block, "\\cf15 ", "");
        block = ReplaceAll(block, "\\cf1 ", "");
        block = "\\cf11 " + block + "\\cf1 ";
        converted = converted.left(p) + block + converted.mid(e + 9);
        p = converted.toUpper().indexOf("<SCRIPT", p + block.size());
    }
    return converted;
}

// Reads the converted text back the way an RTF reader takes our escapes and switches: the text
// (a paragraph mark gives back the carriage return) and the colour number of each character.
void readBack(const QByteArray &converted, QByteArray *text, QByteArray *colours)
{
    unsigned char colour = 0;
    for (qsizetype i = 0; i < converted.size();) {
        const char c = converted.at(i);
        if (c != '\\') {
            text->append(c);
            colours->append(char(colour));
            ++i;
            continue;
        }
        const char next = converted.at(i + 1);
        if (next == '\\' || next == '{' || next == '}') {
            text->append(next);
            colours->append(char(colour));
            i += 2;
        } else if (converted.mid(i + 1, 3) == "par") {
            text->append('\r');
            colours->append(char(colour));
            i += 4;
        } else if (converted.mid(i + 1, 2) == "cf") {
            qsizetype j = i + 3;
            int n = 0;
            while (j < converted.size() && converted.at(j) >= '0' && converted.at(j) <= '9')
                n = n * 10 + (converted.at(j++) - '0');
            colour = (unsigned char)n;
            i = j + 1; // the blank ending the switch
        } else {
            ADD_FAILURE() << "unexpected control word at " << i;
            return;
        }
    }
}

// Random HTML-ish text made of the pieces the conversion cares about.
QByteArray randomDocument(QRandomGenerator &rng, int pieces, bool withControlWords)
{
    static const QList<QByteArray> parts = {
        "<", ">", "<!--", "-->", "<SCRIPT>", "<script language=\"js\">", "</SCRIPT>", "</script>", "<ScRiPt",
        "\\", "{", "}", "\r", "\n", "\r\n", "text ", "<B>", "</B>", "a", "!--", "x<y", "\xe9", "\xc3\xa9",
        "<!-", "-", "SCRIPT>", "</SCRIPT", "\0",
    };
    QByteArray doc;
    for (int i = 0; i < pieces; ++i) {
        if (withControlWords && rng.bounded(20) == 0)
            doc += rng.bounded(2) ? "\\cf1 " : "cf9 ";
        const QByteArray &p = parts[rng.bounded(int(parts.size()))];
        doc += p.isEmpty() ? QByteArray(1, '\0') : p;
        if (rng.bounded(8) == 0)
            doc += QByteArray(rng.bounded(900), 'w');
    }
    return doc;
}

} // namespace

TEST(ColourCoding, PrologueIsHeaderColourTableAndSize)
{
    ASSERT_EQ(kPrologue.size(), 12 + 376);
    EXPECT_TRUE(kPrologue.startsWith("{\\rtf1\\ansi {\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;"));
    EXPECT_TRUE(kPrologue.endsWith("\\red127\\green127\\blue127;\\red192\\green192\\blue192;}\\fs18 "));
    EXPECT_EQ(ColourCoding::toRtf(QByteArray()), kPrologue + "}");
}

TEST(ColourCoding, ConvertsTheCasesUsersMeet)
{
    const QByteArray pad898(898, 'x');
    const QByteArray pad896(896, 'x');
    const struct {
        const char *name;
        QByteArray text;
        QByteArray converted;
    } cases[] = {
        {"plain text carries no switch", "just words", "just words"},
        {"backslashes and braces are escaped", "a\\b{c}", "a\\\\b\\{c\\}"},
        {"tags navy, text after them black", "<B>bold</B> more", "\\cf9 <B>\\cf1 bold\\cf9 </B>\\cf1  more"},
        {"comment grey up to its >", "x<!-- c -->y", "x\\cf9 \\cf15 <!-- c -->\\cf1 y"},
        {"comment with a > inside", "<!-- a > b -->", "\\cf9 \\cf15 <!-- a >\\cf1  b -->\\cf1 "},
        {"CR becomes \\par, LF stays", "a\r\nb\rc\nd", "a\\par\nb\\parc\nd"},
        {"lower-case script block with < is green", "<script>if (a<b) x=1;</script>z",
         "\\cf9 \\cf11 <script>if (a<b) x=1;</script>\\cf1 \\cf1 z"},
        {"script with braces, backslashes and a comment", "<SCRIPT>{\\}<!--c--></SCRIPT>",
         "\\cf9 \\cf11 <SCRIPT>\\{\\\\\\}<!--c--></SCRIPT>\\cf1 \\cf1 "},
        {"a <SCRIPT without an end is no script block", "<script>a</script><SCRIPT>b<",
         "\\cf9 \\cf11 <script>a</script>\\cf1 \\cf1 \\cf9 <SCRIPT>\\cf1 b\\cf9 <"},
        {"two script blocks", "<script>a</script>-<script>b</script>",
         "\\cf9 \\cf11 <script>a</script>\\cf1 \\cf1 -\\cf9 \\cf11 <script>b</script>\\cf1 \\cf1 "},
        {"switch text inside a script is removed as the steps say", "<script>\\cf1 x</script>",
         "\\cf9 \\cf11 <script>\\x</script>\\cf1 \\cf1 "},
        {"comment opener straddling a piece boundary is a plain tag", pad898 + "<!-- c -->",
         pad898 + "\\cf9 <!-- c -->\\cf1 "},
        {"comment opener ending a piece is a comment", pad896 + "<!-- c -->",
         pad896 + "\\cf9 \\cf15 <!-- c -->\\cf1 "},
    };
    for (const auto &c : cases) {
        const QByteArray rtf = ColourCoding::toRtf(c.text);
        EXPECT_EQ(body(rtf), c.converted) << c.name;
        EXPECT_EQ(body(rtf), literalSteps(c.text)) << c.name;
    }
}

TEST(ColourCoding, SinglePassMatchesTheStepsOnRandomDocuments)
{
    QRandomGenerator rng(7);
    for (int round = 0; round < 300; ++round) {
        const QByteArray doc = randomDocument(rng, 1 + rng.bounded(120), true);
        ASSERT_EQ(body(ColourCoding::toRtf(doc)), literalSteps(doc)) << "round " << round;
    }
}

TEST(ColourCoding, ColoursAreWhatTheRtfSays)
{
    QRandomGenerator rng(11);
    for (int round = 0; round < 300; ++round) {
        const QByteArray doc = randomDocument(rng, 1 + rng.bounded(120), false);
        QByteArray rtf, colours;
        int chunks = 0;
        ColourCoding::convert(doc, &rtf, &colours, [&](qsizetype i) { EXPECT_EQ(i, chunks++); });
        EXPECT_EQ(chunks, qMax<qsizetype>(1, (doc.size() + 899) / 900));
        QByteArray text, read;
        readBack(body(rtf), &text, &read);
        ASSERT_EQ(text, doc) << "round " << round;
        ASSERT_EQ(colours, read) << "round " << round;
        QByteArray coloursOnly;
        ColourCoding::convert(doc, nullptr, &coloursOnly);
        ASSERT_EQ(coloursOnly, colours);
    }
}

TEST(ColourCoding, ManyScriptBlocksStayLinear)
{
    // Rebuilding the whole text for every script block would take minutes here.
    QByteArray doc;
    while (doc.size() < 8 * 1024 * 1024)
        doc += "<script>a<b{\\}</script><p>x</p>\r\n";
    QElapsedTimer t;
    t.start();
    const QByteArray rtf = ColourCoding::toRtf(doc);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_TRUE(rtf.endsWith("</script>\\cf1 \\cf1 \\cf9 <p>\\cf1 x\\cf9 </p>\\cf1 \\par\n}"));
}
