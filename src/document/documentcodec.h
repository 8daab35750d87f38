#pragma once

#include <QByteArray>

namespace tw {

// How a document's bytes are held in the editor, and how they go back: byte for byte.
struct DocumentCodec
{
    enum class Encoding { Utf8, Utf8Bom, EightBit };

    // The editor's UTF-8 for a file's bytes; `encoding` tells how to write it back.
    static QByteArray decode(const QByteArray &fileBytes, Encoding *encoding);
    // The file's bytes for the editor's UTF-8. False when an 8-bit document holds a character
    // its 8-bit table cannot store (nothing is ever replaced by "?").
    static bool encode(const QByteArray &editorBytes, Encoding encoding, QByteArray *fileBytes);
    // What goes before the text in the file (the byte-order mark).
    static QByteArray prefix(Encoding encoding);
};

} // namespace tw
