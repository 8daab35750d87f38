#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QIODevice;

namespace tw {

// Reads PCX pictures: 1, 2, 4 or 8 bits per plane in 1 to 4 planes, run-length encoded (or raw),
// with the 16-colour palette of the header or the 256-colour palette at the end of the file.
//
// The header is checked before a byte of image data is read, and a picture whose decoded size
// passes the allocation limit is refused without being allocated. A run that crosses the end of a
// scan line goes on in the next one and never writes past its line buffer; short and truncated
// files are reported, never read past.
class PcxReader
{
public:
    enum Error { NoError, NotPcx, Unsupported, TooLarge, Truncated, DeviceError };

    struct Header
    {
        quint8 version = 0;
        quint8 encoding = 0;
        quint8 bitsPerPlane = 0;
        quint8 planes = 0;
        int width = 0;
        int height = 0;
        int bytesPerLine = 0;
        QByteArray palette16; // 48 bytes: 16 RGB triples
    };

    static constexpr int kHeaderSize = 128;
    static constexpr int kPaletteSize = 769; // the marker 0x0C and 256 RGB triples

    // Decodes the header; false (and `error`) for anything this reader will not decode.
    static bool parseHeader(const QByteArray &bytes, Header *header, Error *error = nullptr);
    // The bytes the decoded picture takes in memory.
    static qint64 decodedBytes(const Header &header);

    // Reads the picture from the device's current position to its end. `allocationLimitBytes`
    // bounds the decoded picture.
    static bool read(QIODevice *device, QImage *image, qint64 allocationLimitBytes, Error *error = nullptr);
    static bool read(const QByteArray &bytes, QImage *image, qint64 allocationLimitBytes, Error *error = nullptr);

    static QString errorString(Error error);
};

} // namespace tw
