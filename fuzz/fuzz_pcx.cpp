// PCX pictures: any bytes either decode into a picture of the header's size within the allocation
// limit, or are refused with a reason; never a read or write out of bounds.
#include "fuzzsupport.h"
#include "pictures/pcxreader.h"

using namespace tw;

namespace {
// Smaller than the program's limit, so a run spends its time on decoding rather than on memset.
constexpr qint64 kLimit = 4 * 1024 * 1024;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QImage image;
    PcxReader::Error error = PcxReader::NoError;
    const bool ok = PcxReader::read(bytes, &image, kLimit, &error);
    if (!ok) {
        TW_FUZZ_CHECK(error != PcxReader::NoError);
        TW_FUZZ_CHECK(image.isNull());
        return 0;
    }
    PcxReader::Header header;
    TW_FUZZ_CHECK(PcxReader::parseHeader(bytes, &header));
    TW_FUZZ_CHECK(image.width() == header.width && image.height() == header.height);
    TW_FUZZ_CHECK(PcxReader::decodedBytes(header) <= kLimit);
    if (image.format() == QImage::Format_Indexed8) {
        // Every index has its colour.
        const int colours = int(image.colorTable().size());
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x)
                TW_FUZZ_CHECK(line[x] < colours);
        }
    }
    return 0;
}
