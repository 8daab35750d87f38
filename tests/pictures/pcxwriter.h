#pragma once

// Writes PCX files for tests and the fuzzer's seeds: any bits per plane and number of planes,
// run-length encoded or raw, with a header palette or a palette at the end.
#include <QByteArray>
#include <QList>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace tw::test {

struct PcxPicture
{
    int bitsPerPlane = 8;
    int planes = 1;
    int width = 0;
    int height = 0;
    // One value per pixel and plane: pixels[(y * width + x) * planes + p], each below 2^bitsPerPlane.
    std::vector<int> pixels;
    QList<QRgb> headerPalette;   // up to 16 colours
    QList<QRgb> trailingPalette; // 256 colours, or empty for none
    bool rle = true;
    int extraLineBytes = 0;      // padding beyond the even line length
};

inline QByteArray encodeRle(const QByteArray &line)
{
    QByteArray out;
    for (qsizetype i = 0; i < line.size();) {
        const uchar value = uchar(line[i]);
        qsizetype run = 1;
        while (i + run < line.size() && uchar(line[i + run]) == value && run < 63)
            ++run;
        if (run > 1 || (value & 0xC0) == 0xC0) {
            out += char(0xC0 | run);
            out += char(value);
        } else {
            out += char(value);
        }
        i += run;
    }
    return out;
}

inline QByteArray writePcx(const PcxPicture &pic)
{
    const int bytesPerLine = ((pic.width * pic.bitsPerPlane + 7) / 8 + 1) / 2 * 2 + pic.extraLineBytes;
    QByteArray header(128, '\0');
    auto put16 = [&](int at, int v) {
        header[at] = char(v & 0xFF);
        header[at + 1] = char((v >> 8) & 0xFF);
    };
    header[0] = 0x0A;
    header[1] = 5;
    header[2] = pic.rle ? 1 : 0;
    header[3] = char(pic.bitsPerPlane);
    put16(4, 0);
    put16(6, 0);
    put16(8, pic.width - 1);
    put16(10, pic.height - 1);
    put16(12, 72);
    put16(14, 72);
    for (int i = 0; i < pic.headerPalette.size() && i < 16; ++i) {
        header[16 + i * 3] = char(qRed(pic.headerPalette[i]));
        header[17 + i * 3] = char(qGreen(pic.headerPalette[i]));
        header[18 + i * 3] = char(qBlue(pic.headerPalette[i]));
    }
    header[65] = char(pic.planes);
    put16(66, bytesPerLine);
    put16(68, 1);

    QByteArray out = header;
    for (int y = 0; y < pic.height; ++y) {
        QByteArray line(bytesPerLine * pic.planes, '\0');
        for (int p = 0; p < pic.planes; ++p) {
            for (int x = 0; x < pic.width; ++x) {
                const int v = pic.pixels[size_t((y * pic.width + x) * pic.planes + p)];
                const int bit = x * pic.bitsPerPlane;
                const int at = p * bytesPerLine + bit / 8;
                const int shift = 8 - pic.bitsPerPlane - bit % 8;
                line[at] = char(uchar(line[at]) | (v << shift));
            }
        }
        out += pic.rle ? encodeRle(line) : line;
    }
    if (!pic.trailingPalette.isEmpty()) {
        out += char(0x0C);
        for (int i = 0; i < 256; ++i) {
            const QRgb c = pic.trailingPalette.value(i);
            out += char(qRed(c));
            out += char(qGreen(c));
            out += char(qBlue(c));
        }
    }
    return out;
}

// A picture of every bits-per-plane and planes pairing with values that vary from pixel to pixel,
// in runs and singly, and colours for its palette.
inline PcxPicture samplePcx(int bitsPerPlane, int planes, int width = 37, int height = 5)
{
    PcxPicture pic;
    pic.bitsPerPlane = bitsPerPlane;
    pic.planes = planes;
    pic.width = width;
    pic.height = height;
    const int maxValue = (1 << bitsPerPlane) - 1;
    uint32_t seed = uint32_t(bitsPerPlane * 31 + planes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int p = 0; p < planes; ++p) {
                seed = seed * 1103515245u + 12345u;
                // The left half in runs, the right half changing at every pixel.
                const int v = x < width / 2 ? (y + p) % (maxValue + 1) : int((seed >> 16) % uint32_t(maxValue + 1));
                pic.pixels.push_back(v);
            }
    for (int i = 0; i < 16; ++i)
        pic.headerPalette << qRgb(i * 16, 255 - i * 16, (i * 77) & 0xFF);
    if (bitsPerPlane * planes > 4 && bitsPerPlane * planes <= 8)
        for (int i = 0; i < 256; ++i)
            pic.trailingPalette << qRgb(i, (i * 3) & 0xFF, 255 - i);
    return pic;
}

} // namespace tw::test
