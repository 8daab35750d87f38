/*
 * Converts between a file's bytes and the UTF-8 the editor holds. Valid UTF-8 passes through with
 * a leading byte-order mark removed and remembered as Utf8Bom; anything else is 8-bit text
 * converted by TextCodec. encode and prefix undo that choice on save, and encode refuses 8-bit
 * text that TextCodec cannot map back.
 */
#include "documentcodec.h"

#include "util/textcodec.h"

namespace tw {

QByteArray DocumentCodec::decode(const QByteArray &fileBytes, Encoding *encoding)
{
    if (TextCodec::isValidUtf8(fileBytes)) {
        if (TextCodec::hasUtf8Bom(fileBytes)) {
            *encoding = Encoding::Utf8Bom;
            return fileBytes.mid(TextCodec::kUtf8Bom.size());
        }
        *encoding = Encoding::Utf8;
        return fileBytes;
    }
    *encoding = Encoding::EightBit;
    return TextCodec::toEditor8Bit(fileBytes);
}

QByteArray DocumentCodec::prefix(Encoding encoding)
{
    return encoding == Encoding::Utf8Bom ? TextCodec::kUtf8Bom.toByteArray() : QByteArray();
}

bool DocumentCodec::encode(const QByteArray &editorBytes, Encoding encoding, QByteArray *fileBytes)
{
    switch (encoding) {
    case Encoding::Utf8:
        *fileBytes = editorBytes;
        return true;
    case Encoding::Utf8Bom:
        *fileBytes = TextCodec::kUtf8Bom.toByteArray() + editorBytes;
        return true;
    case Encoding::EightBit:
        return TextCodec::fromEditor8Bit(editorBytes, fileBytes);
    }
    return false;
}

} // namespace tw
