/*
 * Tests for TextCodec: UTF-8 validation, a lossless round trip of all 256 bytes through the 8-bit
 * table that maps bytes to characters the editor shows, and refusal, with the position reported,
 * of characters that table cannot hold.
 */
#include "util/textcodec.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

TEST(TextCodec, Utf8Validation)
{
    struct Case { QByteArray bytes; bool valid; };
    const Case cases[] = {
        {"plain ascii", true},
        {"caf\xc3\xa9", true},
        {"\xe2\x82\xac", true},
        {"\xf0\x9f\x98\x80", true},
        {"caf\xe9", false},            // Latin-1
        {"\xc0\xaf", false},           // overlong
        {"\xed\xa0\x80", false},       // surrogate
        {"\xe2\x82", false},           // cut short
        {"\xf5\x80\x80\x80", false},   // beyond U+10FFFF
        {QByteArray("a\0b", 3), true}, // NUL is valid
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(TextCodec::isValidUtf8(c.bytes), c.valid);
    }
}

TEST(TextCodec, EveryByteSurvivesTheEightBitTable)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // toEditor8Bit turns each byte into a table character as UTF-8, and fromEditor8Bit maps them
    // back to the same 256 bytes.
    const QByteArray editor = TextCodec::toEditor8Bit(all);
    ASSERT_TRUE(TextCodec::isValidUtf8(editor));
    QByteArray back;
    ASSERT_TRUE(TextCodec::fromEditor8Bit(editor, &back));
    EXPECT_EQ(back, all);
    // Windows-1252 shapes are shown, not Latin-1 control codes.
    EXPECT_EQ(TextCodec::charFor8BitByte(0x80), QChar(0x20AC));
    EXPECT_EQ(TextCodec::charFor8BitByte(0x93), QChar(0x201C));
    // A byte with no shape of its own in the table maps to the code point of the same number.
    EXPECT_EQ(TextCodec::charFor8BitByte(0x81), QChar(0x81));
    EXPECT_EQ(TextCodec::decode8Bit(all), QString::fromUtf8(editor));
}

TEST(TextCodec, CharactersOutsideTheTableAreRefusedNotReplaced)
{
    QByteArray out("untouched");
    qsizetype bad = -1;
    // "ok " is three bytes, so the refused character is reported at 3, and out stays as it was.
    EXPECT_FALSE(TextCodec::fromEditor8Bit("ok \xe4\xb8\xad", &out, &bad)); // a CJK character
    EXPECT_EQ(bad, 3);
    EXPECT_EQ(out, QByteArray("untouched"));
    bool ok = true;
    // encode8Bit reports the refusal through ok.
    TextCodec::encode8Bit(QStringLiteral("中"), &ok);
    EXPECT_FALSE(ok);
}

} // namespace
