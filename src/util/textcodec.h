#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The byte/text conversions that keep documents byte-exact.
//
// Valid UTF-8 is shown as UTF-8. Anything else is 8-bit text shown as Windows-1252, through a
// table that maps all 256 byte values one to one (the five bytes Windows-1252 leaves unassigned
// map to the C1 control of the same value), so every byte comes back unchanged.
namespace tw::TextCodec {

// The UTF-8 byte-order mark.
inline constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF", 3);

bool isValidUtf8(const QByteArray &bytes);
bool hasUtf8Bom(const QByteArray &bytes);

QChar charFor8BitByte(uchar byte);
// -1 when the character has no byte in the 8-bit table.
int byteFor8BitChar(char32_t ch);

// 8-bit bytes to the editor's UTF-8 form, and back. fromEditor8Bit fails (returns false) when the
// text holds a character the 8-bit table cannot hold; `firstBad` receives its UTF-8 offset.
QByteArray toEditor8Bit(const QByteArray &bytes);
bool fromEditor8Bit(const QByteArray &utf8, QByteArray *bytes, qsizetype *firstBad = nullptr);

QString decode8Bit(const QByteArray &bytes);
// Characters outside the table become '?' only where `ok` is null; with `ok`, it is set to false.
QByteArray encode8Bit(const QString &text, bool *ok = nullptr);

// Text of a data file of ours: UTF-8 when valid, else 8-bit (files written by older versions).
QString decodeDataFile(const QByteArray &bytes);

} // namespace tw::TextCodec
