/*
 * Checks ColourCoding's conversion of HTML text to colour-coded RTF against two yardsticks:
 * literalSteps, a slow string-by-string rendering of the colouring rules, and an RTF reader that
 * must get back the document's text and the colour of each character. Fixed cases pin exact
 * output. Seeded random documents compare the single-pass result with the steps wherever the
 * steps' bytes read back correctly. A large input bounds the running time. The helpers share
 * kPrologue, which body strips and readsBackAs adds back, so every comparison is on the converted
 * text alone.
 */
#include "authoring/colourcoding.h"
#include "support/rtfreader.h"
#include "util/textcodec.h"
#include "util/utility.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace tw;

namespace {

// Computed once; every expected RTF is this prologue, then the converted text, then one closing
// brace.
const QByteArray kPrologue = ColourCoding::rtfPrologue();

QByteArray body(const QByteArray &rtf)
{
    // The converted text between the prologue and the closing brace.
    if (!rtf.startsWith(kPrologue) || !rtf.endsWith('}'))
        return "<malformed>";
    // Drops the prologue and the final brace; for an empty document toRtf yields just the prologue
    // and "}", so the body is empty.
    return rtf.mid(kPrologue.size(), rtf.size() - kPrologue.size() - 1);
}

// The pieces the steps handle: kChunkSize characters each, a UTF-8 sequence being one character.
QList<QByteArray> pieces(const QByteArray &text, ColourCoding::Encoding encoding)
{
    QList<QByteArray> chunks;
    if (encoding == ColourCoding::Encoding::EightBit) {
        // In 8-bit mode a piece is simply kChunkSize bytes, so a multi-byte sequence may be split.
        for (qsizetype at = 0; at < text.size(); at += ColourCoding::kChunkSize)
            chunks.append(text.mid(at, ColourCoding::kChunkSize));
    } else {
        const QString chars = QString::fromUtf8(text);
        for (qsizetype at = 0; at < chars.size();) {
            qsizetype end = at, count = 0;
            while (end < chars.size() && count < ColourCoding::kChunkSize) {
                // A high surrogate and the low one after it count as one character and are never
                // split across pieces.
                end += chars.at(end).isHighSurrogate() ? 2 : 1;
                ++count;
            }
            // Each piece goes back to UTF-8 bytes, so a piece boundary never falls inside a
            // character's byte sequence.
            chunks.append(chars.mid(at, end - at).toUtf8());
            at = end;
        }
    }
    // An empty document still yields one empty piece, so the steps run once even on empty text.
    if (chunks.isEmpty())
        chunks.append(QByteArray());
    return chunks;
}

// The colouring steps written out one by one over whole strings, the way they read: slow, and
// the yardstick the single-pass conversion has to match wherever its bytes read back as the text.
QByteArray literalSteps(const QByteArray &text, ColourCoding::Encoding encoding = ColourCoding::Encoding::EightBit)
{
    QByteArray converted;
    for (QByteArray chunk : pieces(text, encoding)) {
        // Backslashes are doubled first so the backslashes the later steps insert are not doubled
        // again.
        chunk = ReplaceAll(chunk, "\\", "\\\\");
        chunk = ReplaceAll(chunk, "{", "\\{");
        chunk = ReplaceAll(chunk, "}", "\\}");
        // After "<" has gained "\cf9 ", the "<!--" step turns a comment opener into "\cf9 \cf15
        // <!--", the double switch the expected outputs show.
        chunk = ReplaceAll(chunk, "<", "\\cf9 <");
        // Every ">" ends a colour, even one inside a comment, so "<!-- a > b -->" goes back to
        // black after its first ">".
        chunk = ReplaceAll(chunk, ">", ">\\cf1 ");
        chunk = ReplaceAll(chunk, "<!--", "\\cf15 <!--");
        // "\par" gets no trailing blank: an RTF reader takes a following letter or digit as part
        // of the control word and eats one blank as its delimiter, which is why the CR-only cases
        // are marked as not reading back from the steps.
        chunk = ReplaceAll(chunk, "\r", "\\par");
        converted += chunk;
    }
    // Script blocks are found case-insensitively on the whole converted text, after the per-piece
    // steps, so a block may span piece boundaries.
    qsizetype p = converted.toUpper().indexOf("<SCRIPT");
    while (p >= 0) {
        const qsizetype e = converted.toUpper().indexOf("</SCRIPT>", p);
        // A "<SCRIPT" with no closer after it ends the search; it and any later openers stay
        // ordinary tags.
        if (e < 0)
            break;
        // The 9 covers the "</SCRIPT>" closer itself.
        QByteArray block = converted.mid(p, e - p + 9);
        // Stripping also removes a "\cf1 " that forms the tail of an escaped backslash pair from
        // the document, which is why scripts holding switch words do not read back from the steps.
        block = ReplaceAll(block, "\\cf9 ", "");
        block = ReplaceAll(block, "\\cf15 ", "");
        block = ReplaceAll(block, "\\cf1 ", "");
        // Worked: "<script>a</script>" was "\cf9 <script>\cf1 a\cf9 </script>\cf1 " and becomes
        // "\cf9 \cf11 <script>a</script>\cf1 \cf1 ", the leading "\cf9 " and trailing "\cf1 "
        // lying outside the block.
        block = "\\cf11 " + block + "\\cf1 ";
        converted = converted.left(p) + block + converted.mid(e + 9);
        // The search resumes after the rebuilt block so its own "<script" is not found again.
        p = converted.toUpper().indexOf("<SCRIPT", p + block.size());
    }
    return converted;
}

// The document's text as a reader should get it back: its characters, each line break (CR LF,
// LF or CR) one paragraph mark, and (with `colours`) the colour of the byte each character starts
// at, a CR LF taking the colour of its CR.
QString expectedText(const QByteArray &doc, ColourCoding::Encoding encoding, const QByteArray &byteColours = {},
                     QList<int> *colours = nullptr)
{
    QString text;
    const bool utf8 = encoding == ColourCoding::Encoding::Utf8;
    // A UTF-8 byte-order mark is no text, so reading starts after its three bytes.
    qsizetype i = utf8 && doc.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < doc.size()) {
        // Colours are indexed by byte offset, so byteColours holds one entry per document byte,
        // BOM included, and each character takes the colour of its first byte.
        const int colour = byteColours.isEmpty() ? 0 : (unsigned char)byteColours.at(i);
        QString c;
        qsizetype len = 1;
        if (doc.at(i) == '\r' || doc.at(i) == '\n') {
            c = QStringLiteral("\n");
            // CR LF consumes two bytes and yields one paragraph mark, as does a lone CR or LF.
            len = doc.mid(i, 2) == "\r\n" ? 2 : 1;
        } else if (utf8 && (unsigned char)doc.at(i) >= 0x80) {
            // A UTF-8 character runs from its lead byte through the bytes whose top two bits are
            // 10.
            while (i + len < doc.size() && ((unsigned char)doc.at(i + len) & 0xC0) == 0x80)
                ++len;
            c = QString::fromUtf8(doc.mid(i, len));
        } else {
            c = TextCodec::charFor8BitByte(uchar(doc.at(i)));
        }
        text += c;
        // One colour per QChar, so a character outside the Basic Multilingual Plane gets its
        // colour twice, once per surrogate.
        if (colours)
            for (qsizetype k = 0; k < c.size(); ++k)
                colours->append(colour);
        i += len;
    }
    return text;
}

// Whether an RTF reader gets the document's text back from the converted text.
bool readsBackAs(const QByteArray &converted, const QByteArray &doc, ColourCoding::Encoding encoding)
{
    // The reader sees a complete document: prologue, converted text and closing brace.
    const test::RtfContent read = test::readRtf(kPrologue + converted + "}");
    return read.error.isEmpty() && read.text == expectedText(doc, encoding);
}

// Random HTML-ish text made of the pieces the conversion cares about.
QByteArray randomDocument(QRandomGenerator &rng, int pieces, bool withControlWords, bool crlfOnly = false)
{
    // Fragments aimed at the conversion's edges: partial and whole comment and script markers in
    // several cases, backslashes, braces, every kind of line break, 8-bit and multi-byte UTF-8
    // bytes, a NUL, and a CR next to a special character.
    static const QList<QByteArray> parts = {
        "<", ">", "<!--", "-->", "<SCRIPT>", "<script language=\"js\">", "</SCRIPT>", "</script>", "<ScRiPt",
        "\\", "{", "}", "\r", "\n", "\r\n", "text ", "<B>", "</B>", "a", "!--", "x<y", "\xe9", "\xc3\xa9",
        "<!-", "-", "SCRIPT>", "</SCRIPT", "\0", "\r<", "\r\\", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
    };
    QByteArray doc;
    for (int i = 0; i < pieces; ++i) {
        // One piece in twenty is preceded by "\cf1 " or "cf9 ", so the document's own text looks
        // like a colour switch.
        if (withControlWords && rng.bounded(20) == 0)
            doc += rng.bounded(2) ? "\\cf1 " : "cf9 ";
        const QByteArray &p = parts[rng.bounded(int(parts.size()))];
        // Drops only the lone "\r" and "\n" parts; other parts keep the breaks they hold.
        if (crlfOnly && (p == "\r" || p == "\n"))
            continue;
        // The "\0" literal makes an empty QByteArray, so a single NUL byte is put in its place.
        doc += p.isEmpty() ? QByteArray(1, '\0') : p;
        // Runs of up to 899 'w' bytes make documents long enough to cross piece boundaries.
        if (rng.bounded(8) == 0)
            doc += QByteArray(rng.bounded(900), 'w');
    }
    return doc;
}

} // namespace

TEST(ColourCoding, PrologueIsHeaderColourTableAndSize)
{
    // The size is pinned so any change to the header or colour table shows up.
    ASSERT_EQ(kPrologue.size(), 12 + 376);
    EXPECT_TRUE(kPrologue.startsWith("{\\rtf1\\ansi {\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;"));
    EXPECT_TRUE(kPrologue.endsWith("\\red127\\green127\\blue127;\\red192\\green192\\blue192;}\\fs18 "));
    // Empty input converts to the prologue and closing brace only.
    EXPECT_EQ(ColourCoding::toRtf(QByteArray()), kPrologue + "}");
}

TEST(ColourCoding, ConvertsTheCasesUsersMeet)
{
    using ColourCoding::Encoding;
    // The pads put the comment opener across a piece boundary and exactly at the end of a piece:
    // 896 + 4 bytes fill a piece, while after 898 bytes only "<!" fits in it.
    const QByteArray pad898(898, 'x');
    const QByteArray pad896(896, 'x');
    // Counted in bytes, 898 bytes plus "x" would leave "<" as the last byte of a piece; counted in
    // characters, 450 characters keep the whole opener in one piece, so the expected output is a
    // comment.
    QByteArray accents449; // 449 characters, 898 bytes
    for (int i = 0; i < 449; ++i)
        accents449 += "\xc3\xa9";
    // `asSteps`: the steps' own bytes read back as the text, and the conversion writes exactly
    // them; otherwise they do not, and the conversion says the same text in a form readers take.
    const struct {
        const char *name;
        QByteArray text;
        QByteArray converted;
        bool asSteps = true;
        Encoding encoding = Encoding::EightBit;
    } cases[] = {
        {"plain text carries no switch", "just words", "just words"},
        {"backslashes and braces are escaped", "a\\b{c}", "a\\\\b\\{c\\}"},
        {"tags navy, text after them black", "<B>bold</B> more", "\\cf9 <B>\\cf1 bold\\cf9 </B>\\cf1  more"},
        {"comment grey up to its >", "x<!-- c -->y", "x\\cf9 \\cf15 <!-- c -->\\cf1 y"},
        {"comment with a > inside", "<!-- a > b -->", "\\cf9 \\cf15 <!-- a >\\cf1  b -->\\cf1 "},
        {"CR becomes \\par, LF after it stays", "a\r\nb\r\n\r\n<P>\r\n", "a\\par\nb\\par\n\\par\n\\cf9 <P>\\cf1 \\par\n"},
        {"CR before a letter, a digit, a hyphen or a blank ends \\par with a blank", "a\rb\r1\r-\r c\r<P>\r\r",
         "a\\par b\\par 1\\par -\\par  c\\par\\cf9 <P>\\cf1 \\par\\par", false},
        {"LF without CR gets a paragraph mark", "a\nb\n\nc\r\n\nd", "a\\par\nb\\par\n\\par\nc\\par\n\\par\nd", false},
        {"lower-case script block with < is green", "<script>if (a<b) x=1;</script>z",
         "\\cf9 \\cf11 <script>if (a<b) x=1;</script>\\cf1 \\cf1 z"},
        {"script with braces, backslashes and a comment", "<SCRIPT>{\\}<!--c--></SCRIPT>",
         "\\cf9 \\cf11 <SCRIPT>\\{\\\\\\}<!--c--></SCRIPT>\\cf1 \\cf1 "},
        {"a <SCRIPT without an end is no script block", "<script>a</script><SCRIPT>b<",
         "\\cf9 \\cf11 <script>a</script>\\cf1 \\cf1 \\cf9 <SCRIPT>\\cf1 b\\cf9 <"},
        {"two script blocks", "<script>a</script>-<script>b</script>",
         "\\cf9 \\cf11 <script>a</script>\\cf1 \\cf1 -\\cf9 \\cf11 <script>b</script>\\cf1 \\cf1 "},
        {"switch words in a script are the document's text", "<script>\\cf1 x</script>",
         "\\cf9 \\cf11 <script>\\\\cf1 x</script>\\cf1 \\cf1 ", false},
        {"a switch word and a brace in a script keep the groups balanced", "<script>s = '\\cf9 {';</script>",
         "\\cf9 \\cf11 <script>s = '\\\\cf9 \\{';</script>\\cf1 \\cf1 ", false},
        {"script with a CR-only break", "<script>a\rb</script>", "\\cf9 \\cf11 <script>a\\par b</script>\\cf1 \\cf1 ", false},
        {"comment opener straddling a piece boundary is a plain tag", pad898 + "<!-- c -->",
         pad898 + "\\cf9 <!-- c -->\\cf1 "},
        {"comment opener ending a piece is a comment", pad896 + "<!-- c -->",
         pad896 + "\\cf9 \\cf15 <!-- c -->\\cf1 "},
        {"8-bit text is written as it is", "caf\xe9 \x80", "caf\xe9 \x80"},
        {"UTF-8 characters by number", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd",
         "caf\\u233? \\u8364? \\u-10179?\\u-8704? \\u-3?", false, Encoding::Utf8},
        {"a byte-order mark is no text", "\xEF\xBB\xBF<P>", "\\cf9 <P>\\cf1 ", true, Encoding::Utf8},
        {"UTF-8 pieces count characters", accents449 + "x<!-- c -->",
         QByteArray("\\u233?").repeated(449) + "x\\cf9 \\cf15 <!-- c -->\\cf1 ", false, Encoding::Utf8},
    };
    // Each case must convert exactly and read back, and it must agree with the steps byte for byte
    // exactly when asSteps says the steps read back.
    for (const auto &c : cases) {
        const QByteArray rtf = ColourCoding::toRtf(c.text, c.encoding);
        EXPECT_EQ(body(rtf), c.converted) << c.name;
        EXPECT_TRUE(readsBackAs(body(rtf), c.text, c.encoding)) << c.name;
        const QByteArray steps = literalSteps(c.text, c.encoding);
        EXPECT_EQ(readsBackAs(steps, c.text, c.encoding), c.asSteps) << c.name;
        if (c.asSteps)
            EXPECT_EQ(body(rtf), steps) << c.name;
    }
}

TEST(ColourCoding, KeepsTheStepsBytesWhereTheyReadBackAsTheText)
{
    // A fixed seed makes every run test the same documents.
    QRandomGenerator rng(7);
    int same = 0;
    for (int round = 0; round < 600; ++round) {
        // Every other document has only CR LF line breaks, so that many read back from the steps.
        const QByteArray doc = randomDocument(rng, 1 + rng.bounded(120), true, round % 2 == 0);
        const ColourCoding::Encoding encoding = ColourCoding::encodingOf(doc);
        const QByteArray converted = body(ColourCoding::toRtf(doc, encoding));
        // The conversion must read back on every document, whether or not the steps do.
        ASSERT_TRUE(readsBackAs(converted, doc, encoding)) << "round " << round;
        const QByteArray steps = literalSteps(doc, encoding);
        if (readsBackAs(steps, doc, encoding)) {
            if (converted != steps) {
                // Finds the first differing byte so the failure prints the 60 bytes around it.
                qsizetype at = 0;
                while (at < converted.size() && at < steps.size() && converted.at(at) == steps.at(at))
                    ++at;
                FAIL() << "round " << round << " differs at " << at << ": ours [" << converted.mid(at - 30, 60).toStdString()
                       << "] steps [" << steps.mid(at - 30, 60).toStdString() << "]";
            }
            ++same;
        }
    }
    EXPECT_GT(same, 100); // the comparison with the steps did take place
}

TEST(ColourCoding, ColoursAreWhatTheRtfSays)
{
    QRandomGenerator rng(11);
    for (int round = 0; round < 300; ++round) {
        const QByteArray doc = randomDocument(rng, 1 + rng.bounded(120), round % 3 == 0);
        const ColourCoding::Encoding encoding = ColourCoding::encodingOf(doc);
        QByteArray rtf, colours;
        int chunks = 0;
        // The callback must be called once per piece, with indices 0, 1, 2 and so on in order.
        ColourCoding::convert(doc, &rtf, &colours, [&](qsizetype i) { EXPECT_EQ(i, chunks++); }, encoding);
        EXPECT_EQ(chunks, pieces(doc, encoding).size()) << "round " << round;
        QList<int> expectedColours;
        // colours holds one colour per document byte; expectedText turns them into one per
        // character of the text the reader returns.
        const QString expected = expectedText(doc, encoding, colours, &expectedColours);
        const test::RtfContent read = test::readRtf(rtf);
        ASSERT_EQ(read.error, QString()) << "round " << round;
        ASSERT_EQ(read.text, expected) << "round " << round;
        ASSERT_EQ(read.colours, expectedColours) << "round " << round;
        QByteArray coloursOnly;
        // Without an RTF target the conversion must still produce the same colours.
        ColourCoding::convert(doc, nullptr, &coloursOnly, ColourCoding::ChunkCallback(), encoding);
        ASSERT_EQ(coloursOnly, colours);
    }
}

TEST(ColourCoding, ManyScriptBlocksStayLinear)
{
    // Rebuilding the whole text for every script block would take minutes here (the suite's time
    // limit catches that; bench_colour measures the speed).
    QByteArray doc;
    // 8 MiB of a 33-byte line holding one script block gives about a quarter of a million blocks.
    while (doc.size() < 8 * 1024 * 1024)
        doc += "<script>a<b{\\}</script><p>x</p>\r\n";
    const QByteArray rtf = ColourCoding::toRtf(doc);
    // The last line must come out converted as usual after all the earlier blocks.
    EXPECT_TRUE(rtf.endsWith("</script>\\cf1 \\cf1 \\cf9 <p>\\cf1 x\\cf9 </p>\\cf1 \\par\n}"));
}
