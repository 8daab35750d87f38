/*
 * Checks the PCX reader against pictures built by the test writer in every pairing of bits per
 * plane (1, 2, 4, 8) and planes (1 to 4), raw and run-length encoded, and against fixture files
 * from other programs. expectedColour works out what each pixel should decode to from the writer's
 * own values, and firstDifference walks the decoded image against it. The header helper takes a
 * valid 128-byte header from the writer and overwrites its size fields, which gives hostile or
 * truncated files a few bytes long. The reader is also held to refusing bad or oversized headers
 * with the right error and to reading no further than the picture needs. When ImageMagick's
 * convert is installed, its own decoding of each file serves as a second reference.
 */
#include "pcxwriter.h"
#include "pictures/pcxreader.h"
#include "pictures/picturefile.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

using namespace tw;
using test::PcxPicture;

namespace {

// The allocation limit in megabytes, turned into bytes for PcxReader::read.
constexpr qint64 kLimit = qint64(PictureFile::kAllocationLimitMb) * 1024 * 1024;

QRgb expectedColour(const PcxPicture &pic, int x, int y)
{
    // Total bits per pixel decide the colour model: above 8 each plane is its own channel; at 8 or
    // less the planes together form one palette index.
    const int bits = pic.bitsPerPlane * pic.planes;
    // Reads plane p of pixel (x, y) in the writer's layout, one value per pixel and plane.
    auto value = [&](int p) { return pic.pixels[size_t((y * pic.width + x) * pic.planes + p)]; };
    if (bits > 8) {
        // Scales a channel to 0..255; with 2 bits per plane maxValue is 3, so a value of 2 gives 2
        // * 255 / 3 = 170.
        const int maxValue = (1 << pic.bitsPerPlane) - 1;
        auto scaled = [&](int p) { return value(p) * 255 / maxValue; };
        // Two planes are grey plus alpha, three are RGB, four are RGBA.
        if (pic.planes == 2)
            return qRgba(scaled(0), scaled(0), scaled(0), scaled(1));
        if (pic.planes == 3)
            return qRgb(scaled(0), scaled(1), scaled(2));
        return qRgba(scaled(0), scaled(1), scaled(2), scaled(3));
    }
    int index = 0;
    // Plane p supplies bits p * bitsPerPlane upward; with 1 bit and 4 planes, values 1,0,1,1 give
    // index 1 | 4 | 8 = 13.
    for (int p = 0; p < pic.planes; ++p)
        index |= value(p) << (p * pic.bitsPerPlane);
    // One bit in all is black and white, ignoring any palette.
    if (bits == 1)
        return index ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    // Up to 16 colours come from the header palette; the alpha byte is forced to opaque so the
    // colour matches a decoded RGB pixel.
    if (bits <= 4)
        return pic.headerPalette[index] | 0xFF000000;
    // Above 4 bits the 256-colour palette after the data is used when present, and without it the
    // index is grey: at 8 bits index 7 gives 7 * 255 / 255 = 7.
    if (!pic.trailingPalette.isEmpty())
        return pic.trailingPalette[index] | 0xFF000000;
    const int grey = index * 255 / ((1 << bits) - 1);
    return qRgb(grey, grey, grey);
}

// The first pixel that differs, or an empty string.
std::string firstDifference(const QImage &image, const PcxPicture &pic)
{
    // A size mismatch is reported first so the pixel loop never reads outside the image.
    if (image.size() != QSize(pic.width, pic.height))
        return "size " + std::to_string(image.width()) + "x" + std::to_string(image.height());
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const QRgb want = expectedColour(pic, x, y);
            const QRgb got = image.pixel(x, y);
            if (got != want)
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": got " +
                       QString::number(got, 16).toStdString() + " want " + QString::number(want, 16).toStdString();
        }
    // An empty string is what the tests compare against to mean every pixel matched.
    return {};
}

// Returns only a header, with no scan-line data after it, so any file built from it alone is
// truncated unless it is refused earlier.
QByteArray header(int bits, int planes, int width, int height, int bytesPerLine)
{
    // A 1 x 1 picture is enough to get the writer's magic, encoding, depth and plane bytes right;
    // its size fields are replaced below.
    PcxPicture pic;
    pic.bitsPerPlane = bits;
    pic.planes = planes;
    pic.width = 1;
    pic.height = 1;
    pic.pixels.assign(size_t(planes), 0);
    QByteArray h = test::writePcx(pic).left(PcxReader::kHeaderSize);
    // PCX stores 16-bit fields little-endian: low byte first.
    auto put16 = [&](int at, int v) {
        h[at] = char(v & 0xFF);
        h[at + 1] = char((v >> 8) & 0xFF);
    };
    // Offsets 8 and 10 hold xMax and yMax, the last column and row, hence width - 1; xMin and yMin
    // stay 0 from the writer.
    put16(8, width - 1);
    put16(10, height - 1);
    // Offset 66 is bytes per line for each plane, set apart from the width so that tests can claim
    // lines too short or too long.
    put16(66, bytesPerLine);
    return h;
}

// One bits-per-plane and planes pairing for the parameterised test.
struct Layout
{
    int bits;
    int planes;
};

class PcxLayouts : public ::testing::TestWithParam<Layout>
{
};

TEST_P(PcxLayouts, DecodesEveryPixel)
{
    const Layout l = GetParam();
    // Each layout is decoded twice, run-length encoded and raw.
    for (bool rle : {true, false}) {
        PcxPicture pic = test::samplePcx(l.bits, l.planes);
        pic.rle = rle;
        pic.extraLineBytes = rle ? 2 : 0; // padding past the even length is skipped
        QImage image;
        // Starts as a failure value so that the message on a failed read always names some error.
        PcxReader::Error error = PcxReader::NotPcx;
        ASSERT_TRUE(PcxReader::read(test::writePcx(pic), &image, kLimit, &error))
            << PcxReader::errorString(error).toStdString() << (rle ? " (rle)" : " (raw)");
        EXPECT_EQ(firstDifference(image, pic), "") << (rle ? "rle" : "raw");
    }
}

// All sixteen pairings of 1, 2, 4 and 8 bits with 1 to 4 planes; each test is named like
// "4bits2planes".
INSTANTIATE_TEST_SUITE_P(AllDepths, PcxLayouts,
                         ::testing::Values(Layout{1, 1}, Layout{1, 2}, Layout{1, 3}, Layout{1, 4}, Layout{2, 1},
                                           Layout{2, 2}, Layout{2, 3}, Layout{2, 4}, Layout{4, 1}, Layout{4, 2},
                                           Layout{4, 3}, Layout{4, 4}, Layout{8, 1}, Layout{8, 2}, Layout{8, 3},
                                           Layout{8, 4}),
                         [](const auto &info) {
                             return std::to_string(info.param.bits) + "bits" + std::to_string(info.param.planes) +
                                    "planes";
                         });

TEST(PcxReader, EightBitsWithoutTrailingPaletteAreGrey)
{
    // 8 bits and one plane is the case where samplePcx adds a trailing palette; clearing it makes
    // the reader fall back to grey.
    PcxPicture pic = test::samplePcx(8, 1);
    pic.trailingPalette.clear();
    QImage image;
    ASSERT_TRUE(PcxReader::read(test::writePcx(pic), &image, kLimit));
    EXPECT_EQ(firstDifference(image, pic), "");
}

TEST(PcxReader, RunLongerThanThePictureEndsWithIt)
{
    // 4 x 2 pixels, 8 bits, one plane: one run of 10 bytes of 7 fills both lines; the 2 bytes left
    // over are dropped, and the palette after them is still found.
    QByteArray file = header(8, 1, 4, 2, 4);
    // The high two bits 0xC0 mark a run whose length is in the low six bits, as encodeRle writes
    // it: 0xCA is a run of 10.
    file += QByteArray("\xCA\x07", 2);
    // 0x0C introduces the trailing palette, as writePcx places it.
    file += char(0x0C);
    for (int i = 0; i < 256; ++i)
        file += QByteArray(3, char(255 - i));
    QImage image;
    ASSERT_TRUE(PcxReader::read(file, &image, kLimit));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.pixel(x, y), qRgb(248, 248, 248)) << x << "," << y;
}

// Files as other programs write them (made by data/make-pcx.py): pixel (x, y) has the index
// (x * 3 + y * 40) % 256 or, in the runs, 200; palette entry i is (i, 255 - i, i * 7 % 256).
TEST(PcxReader, FilesOfOtherProgramsDecodeWhole)
{
    // Each fixture with its size and which pixels belong to runs, whose index is 200 instead of
    // the formula's.
    const struct
    {
        const char *name;
        QSize size;
        std::function<bool(int x, int y)> inRun;
    } files[] = {
        // Runs go on from one line into the next.
        {"runs-across-lines.pcx", {5, 4}, [](int x, int y) { return y % 2 == 0 ? x >= 2 : x <= 2; }},
        // A few bytes after the 256-colour palette.
        {"palette-then-bytes.pcx", {7, 3}, [](int, int) { return false; }},
    };
    for (const auto &f : files) {
        // PCX_FIXTURES is a directory path fixed at build time.
        QFile file(QStringLiteral(PCX_FIXTURES "/") + QLatin1String(f.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.name;
        QImage image;
        PcxReader::Error error = PcxReader::NoError;
        // Read from a QIODevice first, so the reader must find the trailing palette without having
        // the whole file in memory.
        ASSERT_TRUE(PcxReader::read(&file, &image, kLimit, &error)) << f.name << ": "
                                                                     << PcxReader::errorString(error).toStdString();
        ASSERT_EQ(image.size(), f.size) << f.name;
        for (int y = 0; y < f.size.height(); ++y)
            for (int x = 0; x < f.size.width(); ++x) {
                // Fixture pixel (3, 1) outside a run has index (9 + 40) % 256 = 49, expected as
                // qRgb(49, 206, 87).
                const int i = f.inRun(x, y) ? 200 : (x * 3 + y * 40) % 256;
                EXPECT_EQ(image.pixel(x, y), qRgb(i, 255 - i, i * 7 % 256)) << f.name << " at " << x << "," << y;
            }
        // The same read from memory, where the whole file is at hand.
        file.seek(0);
        QImage fromMemory;
        ASSERT_TRUE(PcxReader::read(file.readAll(), &fromMemory, kLimit)) << f.name;
        // Device and memory reads must agree pixel for pixel.
        EXPECT_EQ(fromMemory, image) << f.name;
    }
}

TEST(PcxReader, HostileFilesAreRefused)
{
    // A complete valid file that the cases below cut down or corrupt one byte at a time.
    const QByteArray good = test::writePcx(test::samplePcx(8, 1));
    QByteArray notPcx = good;
    // Byte 0 is the manufacturer byte, 0x0A in every valid file.
    notPcx[0] = 'B';
    QByteArray badEncoding = good;
    // Byte 2 is the encoding; the writer only ever writes 0 or 1.
    badEncoding[2] = 7;
    QByteArray inverted = header(8, 1, 4, 4, 4);
    inverted[8] = 0; // xMax 0 below xMin 2
    inverted[4] = 2;
    QByteArray runWithoutValue = header(8, 1, 4, 1, 4);
    // A run byte claiming 3 repeats, with the file ending before the value to repeat.
    runWithoutValue += char(0xC3);

    const struct
    {
        const char *name;
        QByteArray bytes;
        PcxReader::Error error;
    } cases[] = {
        {"empty", QByteArray(), PcxReader::Truncated},
        {"short header", good.left(40), PcxReader::Truncated},
        {"header only", good.left(PcxReader::kHeaderSize), PcxReader::Truncated},
        {"data cut short", good.left(PcxReader::kHeaderSize + 30), PcxReader::Truncated},
        {"run without its value", runWithoutValue, PcxReader::Truncated},
        {"not a PCX file", notPcx, PcxReader::NotPcx},
        {"unknown encoding", badEncoding, PcxReader::NotPcx},
        {"right edge left of the left edge", inverted, PcxReader::NotPcx},
        {"line shorter than the width", header(8, 1, 100, 1, 50), PcxReader::NotPcx},
        {"1-bit line shorter than the width", header(1, 1, 17, 1, 2), PcxReader::NotPcx},
        {"three bits a plane", header(3, 1, 4, 4, 4), PcxReader::Unsupported},
        {"no planes", header(8, 0, 4, 4, 4), PcxReader::Unsupported},
        {"five planes", header(8, 5, 4, 4, 4), PcxReader::Unsupported},
        // A header alone claiming far more than the limit: refused before any data is looked for.
        {"60000 x 60000", header(8, 1, 60000, 60000, 60000), PcxReader::TooLarge},
        {"60000 x 60000 in colour", header(8, 3, 60000, 60000, 60000), PcxReader::TooLarge},
    };
    // Every case must fail with its own error and leave the output image null, not partly filled.
    for (const auto &c : cases) {
        QImage image;
        PcxReader::Error error = PcxReader::NoError;
        EXPECT_FALSE(PcxReader::read(c.bytes, &image, kLimit, &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name << ": " << PcxReader::errorString(error).toStdString();
        EXPECT_TRUE(image.isNull()) << c.name;
    }
}

TEST(PcxReader, LinesClaimedLongerThanThePictureAreNotAllocated)
{
    // Found by the fuzzer: a narrow picture whose header claims long scan lines had its claimed
    // data size allocated before anything was read. Refused now, and every file of the seed
    // corpus (which keeps such finds) ends in a picture or a reason.
    QFile found(QStringLiteral(FUZZ_CORPUS "/regression-line-length.pcx"));
    ASSERT_TRUE(found.open(QIODevice::ReadOnly));
    QImage image;
    PcxReader::Error error = PcxReader::NoError;
    EXPECT_FALSE(PcxReader::read(&found, &image, kLimit, &error));
    EXPECT_EQ(error, PcxReader::TooLarge);

    // Long lines within the limit, with their data missing: an ordinary truncated file.
    QByteArray claim = header(8, 4, 9, 64, 60000);
    EXPECT_FALSE(PcxReader::read(claim, &image, kLimit, &error));
    EXPECT_EQ(error, PcxReader::Truncated);

    // No file of the corpus may fail without saying why.
    for (const QString &name : QDir(QStringLiteral(FUZZ_CORPUS)).entryList(QDir::Files)) {
        QFile f(QStringLiteral(FUZZ_CORPUS "/") + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Reset for each file, so an error left from the previous file cannot hide a failure that
        // reports none.
        error = PcxReader::NoError;
        const bool ok = PcxReader::read(&f, &image, kLimit, &error);
        EXPECT_TRUE(ok || error != PcxReader::NoError) << name.toStdString();
    }
}

TEST(PcxReader, DataBeyondWhatThePictureUsesIsNotRead)
{
    // A 2 x 2 RGB picture followed by a megabyte of junk, read from a device: the reader takes what
    // the picture can use and no more.
    QByteArray file = header(8, 3, 2, 2, 2) + QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12) +
                      QByteArray(1 << 20, 'x');
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImage image;
    ASSERT_TRUE(PcxReader::read(&buffer, &image, kLimit));
    // The bound allows the 12 data bytes each encoded as a two-byte run, plus a trailing palette's
    // worth, and nothing of the megabyte after.
    EXPECT_LE(buffer.pos(), PcxReader::kHeaderSize + 2 * 12 + PcxReader::kPaletteSize)
        << "the reader went on to position " << buffer.pos();
    EXPECT_EQ(image.pixel(1, 1), qRgb(0x08, 0x0A, 0x0C));
}

// Pictures written by ImageMagick in each of its PCX kinds decode as ImageMagick itself reads them.
class ImageMagickPcx : public test::TempHome
{
protected:
    // Skips each test of the fixture when no convert program is found.
    void SetUp() override
    {
        TempHome::SetUp();
        // The real program rather than any wrapper in front of it.
        convert = QFile::exists(QStringLiteral("/usr/bin/convert")) ? QStringLiteral("/usr/bin/convert")
                                                                    : QStandardPaths::findExecutable(QStringLiteral("convert"));
        if (convert.isEmpty())
            GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/deps.sh installs it)";
    }
    bool run(const QStringList &args)
    {
        QProcess p;
        p.start(convert, args);
        // A minute for each conversion; a crash, a timeout or a nonzero exit all count as failure,
        // with convert's error output in the message.
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << "convert " << args.join(QLatin1Char(' ')).toStdString() << ": "
                          << p.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }
    // Empty when our reader decodes the file pixel for pixel as ImageMagick reads it; else what
    // differs first.
    std::string differenceFromImageMagick(const QString &pcx)
    {
        // The reference PNG goes into the temporary home, named after the PCX file.
        const QString reference = path(QFileInfo(pcx).fileName() + QStringLiteral(".png"));
        // PNG32 makes convert write 8-bit RGBA, so its alpha and colours are not reduced before
        // comparing.
        if (!run({pcx, QStringLiteral("PNG32:") + reference}))
            return "convert failed";
        QFile f(pcx);
        if (!f.open(QIODevice::ReadOnly))
            return "unreadable";
        // Header bytes 3 and 65 are bits per plane and planes, used only to label the message.
        const QByteArray h = f.read(PcxReader::kHeaderSize);
        const std::string layout = std::to_string(int(h[3])) + " bits x " + std::to_string(int(h[65])) + " planes";
        QImage ours, theirs;
        QString why;
        // Loaded through PictureFile, as the program loads pictures, not through PcxReader
        // directly.
        if (!PictureFile::LoadPicture(pcx, &ours, &why))
            return layout + ": " + why.toStdString();
        if (!theirs.load(reference))
            return "no reference";
        // Both images are brought to one format so that pixel() returns directly comparable ARGB
        // values.
        ours = ours.convertToFormat(QImage::Format_ARGB32);
        theirs = theirs.convertToFormat(QImage::Format_ARGB32);
        if (ours.size() != theirs.size())
            return layout + ": sizes differ";
        int differing = 0;
        QString first;
        // Every differing pixel is counted, but only the first is described.
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                if (ours.pixel(x, y) != theirs.pixel(x, y) && differing++ == 0)
                    first = QStringLiteral("%1,%2: ours %3, theirs %4")
                                .arg(x).arg(y).arg(ours.pixel(x, y), 8, 16).arg(theirs.pixel(x, y), 8, 16);
        if (differing == 0)
            return {};
        return layout + ": " + std::to_string(differing) + " pixels differ, first at " + first.toStdString();
    }
    QString convert;
};

TEST_F(ImageMagickPcx, DecodesAsImageMagickReadsIt)
{
    // A picture with gradients, hard edges and a half-transparent corner.
    QImage source(53, 31, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgba(x * 4, y * 8, (x ^ y) * 5 & 0xFF, x > 40 && y > 20 ? 128 : 255));
    const QString src = path(QStringLiteral("source.png"));
    ASSERT_TRUE(source.save(src));

    const struct
    {
        const char *name;
        QStringList options;
    } kinds[] = {
        {"truecolour", {"-alpha", "off", "-type", "TrueColor"}},
        {"with alpha", {"-type", "TrueColorAlpha"}},
        {"256 colours", {"-alpha", "off", "-colors", "200", "-type", "Palette"}},
        {"16 colours", {"-alpha", "off", "-colors", "16", "-type", "Palette"}},
        {"grey", {"-alpha", "off", "-colorspace", "Gray", "-type", "Grayscale"}},
        {"black and white", {"-alpha", "off", "-monochrome"}},
    };
    for (const auto &k : kinds) {
        // Spaces become underscores in the file name, with an upper-case extension.
        const QString pcx = path(QString::fromLatin1(k.name).replace(QLatin1Char(' '), QLatin1Char('_')) + ".PCX");
        // The "pcx:" prefix makes convert write PCX whatever the extension says.
        ASSERT_TRUE(run(QStringList{src} + k.options + QStringList{QStringLiteral("pcx:") + pcx}));
        EXPECT_EQ(differenceFromImageMagick(pcx), "") << k.name;
    }
}

TEST_F(ImageMagickPcx, FilesOfOtherProgramsDecodeAsImageMagickReadsThem)
{
    // The fixtures are checked against ImageMagick as well as against the formula above.
    for (const char *name : {"runs-across-lines.pcx", "palette-then-bytes.pcx"})
        EXPECT_EQ(differenceFromImageMagick(QStringLiteral(PCX_FIXTURES "/") + QLatin1String(name)), "") << name;
}

} // namespace
