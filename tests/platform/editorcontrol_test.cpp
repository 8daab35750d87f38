#include "platform/editorcontrol.h"
#include "support/testenv.h"

#include <Qsci/qscicommandset.h>

#include <QSignalSpy>
#include <QTest>

#include <random>

using namespace tw;

namespace {

class EditorControlTest : public test::TempHome
{
protected:
    EditorControl rich;
};

TEST_F(EditorControlTest, CharacterOffsetsOnVeryLongLinesAgreeWithTheEditorsOwnCount)
{
    // A line of 2.5 MB mixing characters of one to four bytes (the last are two code units), so
    // that characters straddle the places where the buffer is read on, then a few short lines.
    const QByteArray pieces[] = {"a", "<", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "b c"};
    std::mt19937 random(9);
    QByteArray doc;
    while (doc.size() < 2500 * 1024)
        doc += pieces[random() % std::size(pieces)];
    doc += "\r\nshort\n\xf0\x9f\x98\x80x\r\n";
    rich.setDocumentBytes(doc);

    // Every conversion is compared with the editor's own count; the conversions remember places
    // along the line, so after each kind of change the same places are asked again, and a place
    // remembered from before the change must not be used.
    auto check = [&](const char *after) {
        const QByteArray now = rich.documentBytes();
        auto isStart = [&](qsizetype pos) { return pos >= now.size() || (uchar(now.at(pos)) & 0xC0) != 0x80; };
        std::mt19937 places(5);
        QList<qsizetype> positions{0, 1, 16 * 1024, 16 * 1024 + 1, 1024 * 1024, 1024 * 1024 + 1, 2048 * 1024 + 3,
                                   now.size() - 10, now.size() - 3, now.size()};
        for (int i = 0; i < 40; ++i)
            positions << qsizetype(places() % now.size());
        for (qsizetype pos : positions) {
            while (!isStart(pos))
                ++pos;
            const long line = rich.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)pos);
            const long lineStart = rich.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)line);
            const long lineChar = rich.SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, (unsigned long)line,
                                                     long(QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16));
            const qsizetype ch = lineChar + rich.SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS,
                                                               (unsigned long)lineStart, long(pos));
            EXPECT_EQ(rich.byteToChar(pos), ch) << after << ", at " << pos;
            EXPECT_EQ(rich.charToByte(ch), pos) << after << ", at " << pos;
            // Half-way into a character of two code units: the position before it.
            if (pos + 4 <= now.size() && uchar(now.at(pos)) >= 0xF0)
                EXPECT_EQ(rich.charToByte(ch + 1), pos) << after << ", at " << pos;
        }
        EXPECT_EQ(rich.charToByte(rich.textLength() + 5), now.size()) << after;
        EXPECT_EQ(rich.textLength(), QString::fromUtf8(now).size()) << after;
    };
    check("loading");
    // The first character boundary at or after `pos`, and the bytes up to the next one at or
    // after `pos + n`, so that changes never cut a character.
    auto boundary = [&](qsizetype pos) {
        const QByteArray now = rich.documentBytes();
        while (pos < now.size() && (uchar(now.at(pos)) & 0xC0) == 0x80)
            ++pos;
        return pos;
    };
    // Characters of four bytes (two code units) put in and taken out early on the long line.
    const qsizetype at = boundary(100);
    rich.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, (unsigned long)at, "\xf0\x9f\x98\x80\xf0\x9f\x98\x80");
    check("an insertion");
    rich.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, (unsigned long)at, 4L);
    check("a deletion");
    rich.undo();
    check("an undo");
    // The same length in bytes, other characters: only a forgotten place shows this.
    QByteArray swapped = rich.documentBytes();
    const qsizetype from = boundary(200), to = boundary(from + 8);
    swapped.replace(from, to - from, QByteArray("\xf0\x9f\x98\x80") + QByteArray(to - from - 4, 'a'));
    rich.replaceAllBytes(swapped);
    check("exchanging the whole text");
    swapped.replace(from, to - from, QByteArray(to - from - 4, 'a') + "\xf0\x9f\x98\x80");
    rich.setDocumentBytes(swapped);
    check("loading another text");
}

TEST_F(EditorControlTest, ByteSelectionAndCharacterSelectionAgree)
{
    rich.setDocumentBytes("a\xc3\xa9\xe2\x82\xac" "b"); // a, e acute (2 bytes), euro sign (3 bytes), b
    rich.setByteSelection(1, 6);
    EXPECT_EQ(rich.selText(), QString::fromUtf8("\xc3\xa9\xe2\x82\xac"));
    EXPECT_EQ(rich.selStart(), 1);
    EXPECT_EQ(rich.selLength(), 2);
    EXPECT_EQ(rich.selByteStart(), 1);
    EXPECT_EQ(rich.selByteEnd(), 6);
    EXPECT_EQ(rich.selByteLength(), 5);
}

TEST_F(EditorControlTest, StylesAreOnePerBufferByteAndStopAtTheBuffersEnd)
{
    rich.setDocumentBytes("<\xc3\xa9>xy"); // six bytes
    rich.applyStyles(QByteArray("\x09\x01\x01\x09\x0f\x0f\x0f\x0f", 8)); // two more than the buffer
    const int expected[] = {9, 1, 1, 9, 15, 15};
    for (int pos = 0; pos < 6; ++pos)
        EXPECT_EQ(rich.styleAt(pos), expected[pos]) << pos;

    rich.setStyle(1, 2, 11);
    EXPECT_EQ(rich.styleAt(0), 9);
    EXPECT_EQ(rich.styleAt(1), 11);
    EXPECT_EQ(rich.styleAt(2), 11);
    EXPECT_EQ(rich.styleAt(3), 9);

    // A later, shorter list leaves the bytes after it as they were.
    rich.applyStyles(QByteArray("\x01", 1));
    EXPECT_EQ(rich.styleAt(0), 1);
    EXPECT_EQ(rich.styleAt(5), 15);
}

TEST_F(EditorControlTest, DefinedStylesTakeTheDefaultTextsLookAndTheirOwnColour)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(14);
    font.setBold(true);
    rich.setEditorFont(font);
    rich.setBackColor(QColor(250, 240, 230));

    struct Row { int style; QColor fore; long componentColour; };
    const Row rows[] = {
        {9, QColor(0, 0, 127), 127L << 16},   // the component holds blue in the high byte
        {11, QColor(0, 127, 0), 127L << 8},
        {12, QColor(200, 10, 1), 200L | (10L << 8) | (1L << 16)},
        {17, QColor(), rich.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, QsciScintillaBase::STYLE_DEFAULT)},
    };
    for (const Row &row : rows) {
        rich.defineStyle(row.style, row.fore, 9);
        EXPECT_EQ(rich.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, row.style), row.componentColour) << row.style;
        EXPECT_EQ(rich.styleForeground(row.style),
                  row.fore.isValid() ? row.fore : rich.styleForeground(QsciScintillaBase::STYLE_DEFAULT))
            << row.style;
        EXPECT_EQ(rich.stylePointSize(row.style), 9) << row.style;
        EXPECT_EQ(rich.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, row.style), 1) << row.style;
        EXPECT_EQ(rich.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, row.style), 250L | (240L << 8) | (230L << 16))
            << row.style;
        QByteArray face(256, '\0');
        rich.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, row.style, face.data());
        EXPECT_STREQ(face.constData(), "DejaVu Sans Mono") << row.style;
    }
}

TEST_F(EditorControlTest, InsertionsAreReportedInBufferBytesButLoadingIsNot)
{
    QSignalSpy inserted(&rich, &EditorControl::textInserted);
    rich.setDocumentBytes("\xc3\xa9z");
    rich.replaceAllText(QStringLiteral("\u00e9z"));
    EXPECT_EQ(inserted.count(), 0);

    rich.setSelStart(1); // after the e acute: byte 2
    rich.setSelText(QString::fromUtf8("\xe2\x82\xac" "x"));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).value<qsizetype>(), 2);
    EXPECT_EQ(inserted.at(0).at(1).value<qsizetype>(), 4);
}

TEST_F(EditorControlTest, CaretRectIsTheCaretsPlaceAndItsLinesHeight)
{
    rich.resize(400, 300);
    rich.setDocumentBytes("abc\nd");
    rich.setSelStart(0);
    const QRect start = rich.caretRect();
    rich.setSelStart(3);
    const QRect endOfLine = rich.caretRect();
    rich.setSelStart(4);
    const QRect nextLine = rich.caretRect();

    EXPECT_GT(start.height(), 0);
    EXPECT_EQ(endOfLine.y(), start.y());
    EXPECT_GT(endOfLine.x(), start.x());
    EXPECT_EQ(nextLine.x(), start.x());
    EXPECT_EQ(nextLine.y(), start.y() + start.height());
}

TEST_F(EditorControlTest, TextWrapsAtTheRightMarginAndKeepsItWhenTheViewWidens)
{
    rich.resize(800, 300);
    rich.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&rich));
    QByteArray words;
    for (int i = 0; i < 200; ++i)
        words += "word ";
    rich.setDocumentBytes(words);
    // Display lines of the text's one line, and the widest of them in pixels.
    auto layout = [&] {
        QTest::qWait(100); // the editor wraps when it is idle
        const int lines = int(rich.SendScintilla(QsciScintillaBase::SCI_WRAPCOUNT, 0UL));
        long widest = 0;
        for (long pos = 0; pos < long(words.size()); ++pos)
            widest = qMax(widest, rich.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos));
        return std::pair<int, long>(lines, widest);
    };
    const int textLeft = int(rich.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 0L));

    rich.setRightMarginTwips(300 * 1440 / rich.logicalDpiX()); // 300 pixels
    const auto [narrow, narrowWidest] = layout();
    EXPECT_GT(narrow, 1);
    EXPECT_LE(narrowWidest - textLeft, 300);

    rich.resize(1200, 300); // the margin is not recomputed: the text keeps its width
    EXPECT_EQ(layout().first, narrow);

    rich.setRightMarginTwips(EditorControl::kNoWrapMargin);
    EXPECT_EQ(layout().first, 1);
}

TEST_F(EditorControlTest, ReleasedKeysNoLongerEditTheText)
{
    rich.setDocumentBytes("FIRST\nsecond");
    rich.setSelStart(2);
    // Ctrl+L cuts the line and Ctrl+U lowers the case in the component's own key map.
    QTest::keyClick(&rich, Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(rich.text(), QStringLiteral("second")) << "the key map has changed; pick another bound key";

    rich.setDocumentBytes("FIRST\nsecond");
    rich.releaseKeys({Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_U});
    rich.setSelection(0, 3);
    QTest::keyClick(&rich, Qt::Key_L, Qt::ControlModifier);
    rich.setSelection(0, 3);
    QTest::keyClick(&rich, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(rich.text(), QStringLiteral("FIRST\nsecond"));
    EXPECT_EQ(rich.standardCommands()->boundTo((Qt::CTRL | Qt::Key_L).toCombined()), nullptr);
}

} // namespace
