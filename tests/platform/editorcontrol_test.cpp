#include "platform/editorcontrol.h"
#include "support/testenv.h"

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

    auto isStart = [&](qsizetype pos) { return pos >= doc.size() || (uchar(doc.at(pos)) & 0xC0) != 0x80; };
    QList<qsizetype> positions{0, 1, 16 * 1024, 16 * 1024 + 1, 1024 * 1024, 1024 * 1024 + 1, 2048 * 1024 + 3,
                               doc.size() - 10, doc.size() - 3, doc.size()};
    for (int i = 0; i < 40; ++i)
        positions << qsizetype(random() % doc.size());
    for (qsizetype pos : positions) {
        while (!isStart(pos))
            ++pos;
        const long line = rich.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, (unsigned long)pos);
        const long lineStart = rich.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, (unsigned long)line);
        const long lineChar = rich.SendScintilla(QsciScintillaBase::SCI_INDEXPOSITIONFROMLINE, (unsigned long)line,
                                                 long(QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16));
        const qsizetype ch = lineChar + rich.SendScintilla(QsciScintillaBase::SCI_COUNTCODEUNITS,
                                                           (unsigned long)lineStart, long(pos));
        EXPECT_EQ(rich.byteToChar(pos), ch) << pos;
        EXPECT_EQ(rich.charToByte(ch), pos) << pos;
        // Half-way into a character of two code units: the position before it.
        if (pos + 4 <= doc.size() && uchar(doc.at(pos)) >= 0xF0)
            EXPECT_EQ(rich.charToByte(ch + 1), pos) << pos;
    }
    EXPECT_EQ(rich.charToByte(rich.textLength() + 5), doc.size());
    EXPECT_EQ(rich.textLength(), QString::fromUtf8(doc).size());
}

} // namespace
