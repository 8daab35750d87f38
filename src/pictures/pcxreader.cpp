#include "pcxreader.h"

#include <QBuffer>
#include <QIODevice>

#include <cstring>

namespace tw {

namespace {

constexpr quint8 kManufacturer = 0x0A;
constexpr quint8 kPaletteMarker = 0x0C;

int le16(const QByteArray &b, int at)
{
    return quint8(b[at]) | (quint8(b[at + 1]) << 8);
}

int totalBits(const PcxReader::Header &h)
{
    return h.bitsPerPlane * h.planes;
}

// More than eight bits a pixel: each plane is a channel (grey and alpha, RGB, RGB and alpha).
bool planesAreChannels(const PcxReader::Header &h)
{
    return totalBits(h) > 8;
}

// The value of pixel x in a row packed at `bits` bits a pixel, most significant bits first.
inline int packedValue(const uchar *row, int x, int bits)
{
    switch (bits) {
    case 8:
        return row[x];
    case 4:
        return (row[x >> 1] >> ((1 - (x & 1)) * 4)) & 0x0F;
    case 2:
        return (row[x >> 2] >> ((3 - (x & 3)) * 2)) & 0x03;
    default:
        return (row[x >> 3] >> (7 - (x & 7))) & 0x01;
    }
}

QList<QRgb> colourTable(const PcxReader::Header &h, const QByteArray &trailingPalette)
{
    const int bits = totalBits(h);
    const int count = 1 << bits;
    QList<QRgb> table;
    table.reserve(count);
    if (bits == 1) {
        // One plane of one bit is black and white; the header's palette of such files is often empty.
        table << qRgb(0, 0, 0) << qRgb(255, 255, 255);
    } else if (bits <= 4) {
        for (int i = 0; i < count; ++i)
            table << qRgb(quint8(h.palette16[i * 3]), quint8(h.palette16[i * 3 + 1]), quint8(h.palette16[i * 3 + 2]));
    } else if (!trailingPalette.isEmpty()) {
        const auto *p = reinterpret_cast<const uchar *>(trailingPalette.constData()) + 1;
        for (int i = 0; i < count; ++i)
            table << qRgb(p[i * 3], p[i * 3 + 1], p[i * 3 + 2]);
    } else {
        // Without a palette at the end the indexes are shades of grey.
        for (int i = 0; i < count; ++i)
            table << qRgb(i * 255 / (count - 1), i * 255 / (count - 1), i * 255 / (count - 1));
    }
    return table;
}

// What is left of a run that crossed the end of the previous scan line.
struct PendingRun
{
    int count = 0;
    uchar value = 0;
};

// Fills one scan line (all its planes) from the encoded data at `*pos`. The encoded data is one
// stream: a run that crosses the end of a line goes on at the start of the next, as many writers
// make them. False when the data ends first.
bool decodeLine(const uchar *data, qsizetype size, qsizetype *pos, bool rle, PendingRun *pending, uchar *line,
                int lineBytes)
{
    qsizetype at = *pos;
    if (!rle) {
        if (size - at < lineBytes)
            return false;
        std::memcpy(line, data + at, size_t(lineBytes));
        *pos = at + lineBytes;
        return true;
    }
    int filled = qMin(pending->count, lineBytes);
    std::memset(line, pending->value, size_t(filled));
    pending->count -= filled;
    while (filled < lineBytes) {
        if (at >= size)
            return false;
        const uchar b = data[at++];
        if ((b & 0xC0) == 0xC0) {
            if (at >= size)
                return false;
            const uchar value = data[at++];
            const int count = b & 0x3F;
            const int run = qMin(count, lineBytes - filled);
            std::memset(line + filled, value, size_t(run));
            filled += run;
            *pending = PendingRun{count - run, value};
        } else {
            line[filled++] = b;
        }
    }
    *pos = at;
    return true;
}

bool isPalette(const QByteArray &bytes)
{
    return bytes.size() == PcxReader::kPaletteSize && quint8(bytes[0]) == kPaletteMarker;
}

} // namespace

bool PcxReader::parseHeader(const QByteArray &bytes, Header *header, Error *error)
{
    auto fail = [error](Error e) {
        if (error)
            *error = e;
        return false;
    };
    if (bytes.size() < kHeaderSize)
        return fail(bytes.isEmpty() || quint8(bytes[0]) == kManufacturer ? Truncated : NotPcx);
    if (quint8(bytes[0]) != kManufacturer)
        return fail(NotPcx);
    Header h;
    h.version = quint8(bytes[1]);
    h.encoding = quint8(bytes[2]);
    h.bitsPerPlane = quint8(bytes[3]);
    const int xMin = le16(bytes, 4), yMin = le16(bytes, 6), xMax = le16(bytes, 8), yMax = le16(bytes, 10);
    h.palette16 = bytes.mid(16, 48);
    h.planes = quint8(bytes[65]);
    h.bytesPerLine = le16(bytes, 66);
    if (h.encoding > 1)
        return fail(NotPcx);
    if (xMax < xMin || yMax < yMin)
        return fail(NotPcx);
    h.width = xMax - xMin + 1;
    h.height = yMax - yMin + 1;
    if (h.bitsPerPlane != 1 && h.bitsPerPlane != 2 && h.bitsPerPlane != 4 && h.bitsPerPlane != 8)
        return fail(Unsupported);
    if (h.planes < 1 || h.planes > 4)
        return fail(Unsupported);
    // A plane's line must hold the whole width.
    if (qint64(h.bytesPerLine) * 8 < qint64(h.width) * h.bitsPerPlane)
        return fail(NotPcx);
    *header = h;
    if (error)
        *error = NoError;
    return true;
}

qint64 PcxReader::decodedBytes(const Header &h)
{
    if (planesAreChannels(h))
        return qint64(h.width) * h.height * 4;
    return ((qint64(h.width) + 3) & ~qint64(3)) * h.height;
}

bool PcxReader::read(QIODevice *device, QImage *image, qint64 allocationLimitBytes, Error *error)
{
    auto fail = [error](Error e) {
        if (error)
            *error = e;
        return false;
    };
    if (!device || !device->isReadable())
        return fail(DeviceError);
    const QByteArray headerBytes = device->read(kHeaderSize);
    Header h;
    Error headerError = NoError;
    if (!parseHeader(headerBytes, &h, &headerError))
        return fail(headerError);
    // The scan lines as stored (all planes, with their padding) are held to the limit too: a
    // header may claim long lines for a narrow picture.
    const int lineBytes = h.bytesPerLine * h.planes;
    if (decodedBytes(h) > allocationLimitBytes || qint64(lineBytes) * h.height > allocationLimitBytes)
        return fail(TooLarge);

    // The most encoded data the picture can take (every byte a run of one) and the palette, but
    // never more than the device holds: what a header claims is not allocated up front.
    const bool wantsPalette = !planesAreChannels(h) && totalBits(h) > 4;
    const qint64 wanted = qint64(lineBytes) * h.height * (h.encoding ? 2 : 1) + kPaletteSize;
    QByteArray data;
    if (!device->isSequential()) {
        data = device->read(qMin(wanted, device->bytesAvailable()));
    } else {
        constexpr qint64 kChunk = 1 << 20;
        while (data.size() < wanted) {
            const QByteArray chunk = device->read(qMin(kChunk, wanted - data.size()));
            if (chunk.isEmpty())
                break;
            data += chunk;
        }
    }

    QImage out;
    if (planesAreChannels(h))
        out = QImage(h.width, h.height, h.planes == 3 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    else
        out = QImage(h.width, h.height, QImage::Format_Indexed8);
    if (out.isNull())
        return fail(TooLarge);

    // Decodes every line from data[0, end); `pos` ends after the picture's data.
    QByteArray lineBuffer(lineBytes, '\0');
    auto *line = reinterpret_cast<uchar *>(lineBuffer.data());
    const auto *src = reinterpret_cast<const uchar *>(data.constData());
    const int maxValue = (1 << h.bitsPerPlane) - 1;
    qsizetype pos = 0;
    auto decode = [&](qsizetype end) {
        pos = 0;
        PendingRun pending;
        for (int y = 0; y < h.height; ++y) {
            if (!decodeLine(src, end, &pos, h.encoding == 1, &pending, line, lineBytes))
                return false;
            uchar *dst = out.scanLine(y);
            if (!planesAreChannels(h)) {
                if (h.planes == 1 && h.bitsPerPlane == 8) {
                    std::memcpy(dst, line, size_t(h.width));
                    continue;
                }
                for (int x = 0; x < h.width; ++x) {
                    int index = 0;
                    for (int p = 0; p < h.planes; ++p)
                        index |= packedValue(line + p * h.bytesPerLine, x, h.bitsPerPlane) << (p * h.bitsPerPlane);
                    dst[x] = uchar(index);
                }
                continue;
            }
            auto *px = reinterpret_cast<QRgb *>(dst);
            auto channel = [&](int p, int x) {
                const int v = packedValue(line + p * h.bytesPerLine, x, h.bitsPerPlane);
                return h.bitsPerPlane == 8 ? v : v * 255 / maxValue;
            };
            for (int x = 0; x < h.width; ++x) {
                switch (h.planes) {
                case 2: {
                    const int g = channel(0, x);
                    px[x] = qRgba(g, g, g, channel(1, x));
                    break;
                }
                case 3:
                    px[x] = qRgb(channel(0, x), channel(1, x), channel(2, x));
                    break;
                default:
                    px[x] = qRgba(channel(0, x), channel(1, x), channel(2, x), channel(3, x));
                    break;
                }
            }
        }
        return true;
    };

    // The whole file was read: a palette at its very end is not picture data, so a file whose data
    // ends early is reported as such. Should that palette have been a look-alike, the picture's
    // data really runs into it.
    const bool wholeFile = data.size() < wanted;
    const bool paletteAtEnd = wantsPalette && wholeFile && data.size() >= kPaletteSize
                              && isPalette(data.right(kPaletteSize));
    if (!(paletteAtEnd && decode(data.size() - kPaletteSize)) && !decode(data.size()))
        return fail(Truncated);

    if (wantsPalette) {
        // The palette follows the picture's data, marked by 0x0C; some files have bytes after it.
        // Others have bytes between, and their palette is the file's last 769 bytes.
        QByteArray palette = data.mid(pos, kPaletteSize);
        if (!isPalette(palette)) {
            palette.clear();
            if (!wholeFile && !device->isSequential()) {
                if (device->seek(device->size() - kPaletteSize))
                    palette = device->read(kPaletteSize);
            } else if (wholeFile && data.size() - kPaletteSize >= pos) {
                palette = data.right(kPaletteSize);
            }
        }
        out.setColorTable(colourTable(h, isPalette(palette) ? palette : QByteArray()));
    } else if (!planesAreChannels(h)) {
        out.setColorTable(colourTable(h, QByteArray()));
    }
    *image = out;
    if (error)
        *error = NoError;
    return true;
}

bool PcxReader::read(const QByteArray &bytes, QImage *image, qint64 allocationLimitBytes, Error *error)
{
    QByteArray copy = bytes; // shared, not copied
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return read(&buffer, image, allocationLimitBytes, error);
}

QString PcxReader::errorString(Error error)
{
    switch (error) {
    case NoError:
        return QString();
    case NotPcx:
        return QStringLiteral("not a PCX picture");
    case Unsupported:
        return QStringLiteral("unsupported bits per plane or number of planes");
    case TooLarge:
        return QStringLiteral("the picture is too large");
    case Truncated:
        return QStringLiteral("the picture's data ends early");
    case DeviceError:
        return QStringLiteral("the picture cannot be read");
    }
    return QString();
}

} // namespace tw
