// Bytes of a file -> the editor's text -> bytes again: every file comes back byte for byte.
#include "document/documentcodec.h"
#include "fuzzsupport.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    DocumentCodec::Encoding encoding;
    const QByteArray editor = DocumentCodec::decode(file, &encoding);
    QByteArray encoded;
    TW_FUZZ_CHECK(DocumentCodec::encode(editor, encoding, &encoded));
    TW_FUZZ_CHECK(encoded == file);
    // What a save writes: the prefix, then the editor's bytes as they are (UTF-8) or mapped back.
    const QByteArray written = encoding == DocumentCodec::Encoding::EightBit ? encoded : DocumentCodec::prefix(encoding) + editor;
    TW_FUZZ_CHECK(written == file);
    return 0;
}
