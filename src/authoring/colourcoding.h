#pragma once

#include <QByteArray>

#include <functional>

namespace tw {

// Colour coding of HTML source: turns the document's bytes into a small RTF document with a fixed
// colour table (tags navy, comment openers grey, script blocks dark green, other text black), and
// tells which colour each byte gets. Both come from one pass over the text, so the editor's
// colouring is exactly what the RTF says.
namespace ColourCoding {

// Numbers of the RTF colour table; the editor uses the same numbers for its styles.
enum Colour : unsigned char {
    Automatic = 0, // text before the first switch: the editor's own colour
    Plain = 1,
    Tag = 9,
    Script = 11,
    Comment = 15,
};

// The text is handled in pieces of this many characters; a comment opener is recognised only when
// it lies wholly inside one piece.
inline constexpr qsizetype kChunkSize = 900;

// How the bytes hold the characters: one byte each (8-bit text in the Windows-1252 code page), or
// UTF-8, where a leading byte-order mark is no character of the text and the RTF names each
// character outside ASCII by its number.
enum class Encoding { EightBit, Utf8 };

// UTF-8 when the bytes are valid UTF-8, as documents are read.
Encoding encodingOf(const QByteArray &text);

// "{\rtf1\ansi " followed by the colour table and the size switch.
QByteArray rtfPrologue();

// Called before each piece with its number (from 0), for progress and repainting.
using ChunkCallback = std::function<void(qsizetype chunk)>;

// Converts `text`. `rtf` (when not null) receives the whole RTF document, prologue and closing
// brace included; `colours` (when not null) receives one Colour per byte of `text`.
// Runs in time linear in the text.
//
// The RTF reads back as the text: where the colouring rules' own bytes would not (a paragraph
// mark running into the next word, a line feed without a carriage return, which readers skip,
// switch words of the document's own text inside a script block, raw UTF-8) the RTF says the same
// text in a form readers take.
void convert(const QByteArray &text, QByteArray *rtf, QByteArray *colours,
             const ChunkCallback &beforeChunk = ChunkCallback(), Encoding encoding = Encoding::EightBit);

// Receives the RTF piece by piece; false stops the writing.
using Sink = std::function<bool(const char *data, qsizetype length)>;

// The same RTF as convert(), handed to `sink` in pieces of about a megabyte, so that large
// documents need no second copy in memory. False when the sink failed.
bool writeRtf(const QByteArray &text, const Sink &sink, Encoding encoding = Encoding::EightBit);

inline QByteArray toRtf(const QByteArray &text, Encoding encoding = Encoding::EightBit)
{
    QByteArray rtf;
    convert(text, &rtf, nullptr, ChunkCallback(), encoding);
    return rtf;
}

} // namespace ColourCoding

} // namespace tw
