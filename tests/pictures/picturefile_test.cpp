/*
 * Covers the picture-file helpers: the HTML image tag built from a path, ALT text and alignment;
 * which files in a folder the classic and full patterns list; and loading through
 * PictureFile::LoadPicture. Each test runs in a temporary home from test::TempHome, writes its
 * files there, and expects refused loads to give a reason. Pipes and links to them must be neither
 * listed nor opened, and headers claiming huge pictures, text, empty, cut-off and mislabelled
 * files must be refused.
 */
#include "pcxwriter.h"
#include "pictures/picturefile.h"
#include "support/fifo.h"
#include "support/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace tw;

namespace {

TEST(ImgTag, BuildsTheTag)
{
    const struct
    {
        // Each case gives a path, ALT text, an alignment name and the tag expected.
        const char *path, *alt, *align, *tag;
    } cases[] = {
        {"/home/u/site/pics/logo.jpg", "", "None", "<IMG SRC=\"logo.jpg\">"},
        {"/home/u/site/pics/logo.jpg", "Our logo", "Center", "<IMG SRC=\"logo.jpg\" ALT=\"Our logo\" ALIGN=CENTER>"},
        {"/p/a b.PCX", "", "Left", "<IMG SRC=\"a b.PCX\" ALIGN=LEFT>"},
        {"/p/x.bmp", "x", "None", "<IMG SRC=\"x.bmp\" ALT=\"x\">"},
        {"/p/x.bmp", "", "Bottom", "<IMG SRC=\"x.bmp\" ALIGN=BOTTOM>"},
        {"x.tif", "", "Middle", "<IMG SRC=\"x.tif\" ALIGN=MIDDLE>"},
    };
    // Only the file name reaches SRC; ALT is left out when empty, ALIGN when "None", and other
    // alignments are written in capitals.
    for (const auto &c : cases)
        EXPECT_EQ(PictureFile::ImgTag(QString::fromUtf8(c.path), QString::fromUtf8(c.alt), QString::fromUtf8(c.align)),
                  QString::fromUtf8(c.tag))
            << c.path << " " << c.align;
}

class PictureFiles : public test::TempHome
{
};

TEST_F(PictureFiles, PatternsMatchIgnoringCase)
{
    // Extensions in mixed case, plus names that only contain "jpg" without ending in a picture
    // extension.
    for (const char *name : {"b.jpg", "A.BMP", "c.Jpeg", "d.gif", "e.PNG", "f.txt", "g.PCX", "h.tiff", "i.Tif",
                             "j.xbm", "k.DIB", "l.webp", "m.svg", "nojpg", "o.jpg.txt"})
        writeFile(QString::fromLatin1(name), "x");
    ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("folder.jpg"))); // directories are not listed

    // The classic pattern leaves out GIF, PNG, WebP and SVG; the list comes back sorted without
    // regard to case.
    EXPECT_EQ(PictureFile::matchingFiles(home(), PictureFile::classicPattern()),
              (QStringList{"A.BMP", "b.jpg", "c.Jpeg", "g.PCX", "h.tiff", "i.Tif", "j.xbm", "k.DIB"}));
    EXPECT_EQ(PictureFile::matchingFiles(home(), PictureFile::allPicturesPattern()),
              (QStringList{"A.BMP", "b.jpg", "c.Jpeg", "d.gif", "e.PNG", "g.PCX", "h.tiff", "i.Tif", "j.xbm",
                           "k.DIB", "l.webp", "m.svg"}));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE(PictureFile::matchingFiles(path(QStringLiteral("missing")), PictureFile::classicPattern()).isEmpty());
}

TEST_F(PictureFiles, PipesAndLinksToThemAreNeitherListedNorOpened)
{
    test::Fifo pipe(path(QStringLiteral("pipe.pcx")));
    ASSERT_TRUE(pipe.isMade());
    // A symbolic link with a picture extension pointing at the pipe.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("pipe.pcx")), path(QStringLiteral("link.jpg"))));
    writeFile(QStringLiteral("plain.bmp"), "x");
    EXPECT_EQ(PictureFile::matchingFiles(home(), PictureFile::classicPattern()), QStringList{"plain.bmp"});
    for (const char *name : {"pipe.pcx", "link.jpg"}) {
        QElapsedTimer clock;
        clock.start();
        QImage decoded;
        QString why;
        // Opening a pipe for reading would block until a writer came; the timer catches a load
        // that waited.
        EXPECT_FALSE(PictureFile::LoadPicture(path(QString::fromLatin1(name)), &decoded, &why)) << name;
        EXPECT_EQ(why, QStringLiteral("The path names a device or a pipe, not a file.")) << name;
        EXPECT_LT(clock.elapsed(), 2000) << name;
    }
    EXPECT_FALSE(pipe.released()) << "a read waited for a writer";
}

TEST_F(PictureFiles, DecodesEveryListedFormat)
{
    QImage picture(21, 13, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int x = 0; x < 21; ++x)
        picture.setPixel(x, x % 13, qRgb(0, 0, 0));
    // Formats Qt writes itself; each name's extension in another case too.
    for (const char *name : {"p.bmp", "p.DIB", "p.jpg", "p.JPEG", "p.tif", "p.TIFF", "p.xbm", "p.png", "p.webp"}) {
        const QString file = path(QString::fromLatin1(name));
        // Drops the leading "p.", lowercases the extension and maps dib to bmp and jpeg to jpg, so
        // "p.JPEG" is saved in format "jpg".
        const QByteArray format = QByteArray(name).mid(2).toLower().replace("dib", "bmp").replace("jpeg", "jpg");
        ASSERT_TRUE(picture.save(file, format.constData())) << name;
        QImage decoded;
        QString why;
        EXPECT_TRUE(PictureFile::LoadPicture(file, &decoded, &why)) << name << ": " << why.toStdString();
        EXPECT_EQ(decoded.size(), picture.size()) << name;
    }
    writeFile(QStringLiteral("p.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
                                       "<rect width=\"40\" height=\"30\" fill=\"red\"/></svg>");
    // The smallest GIF: one white pixel.
    writeFile(QStringLiteral("p.gif"),
              QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b"));
    // 37 x 5 is samplePcx's default size.
    writeFile(QStringLiteral("p.pcx"), test::writePcx(test::samplePcx(8, 3)));
    const struct
    {
        const char *name;
        QSize size;
    } others[] = {{"p.svg", {40, 30}}, {"p.gif", {1, 1}}, {"p.pcx", {37, 5}}};
    for (const auto &o : others) {
        QImage decoded;
        QString why;
        EXPECT_TRUE(PictureFile::LoadPicture(path(QString::fromLatin1(o.name)), &decoded, &why))
            << o.name << ": " << why.toStdString();
        EXPECT_EQ(decoded.size(), o.size) << o.name;
    }
}

TEST_F(PictureFiles, RefusesWhatCannotOrMustNotBeDecoded)
{
    // A BMP header claiming 60000 x 60000 pixels of 24 bits, and nothing after it.
    QByteArray bmp = QByteArray::fromHex("424d") + QByteArray(52, '\0');
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // BMP header fields: data offset at 10, information header size at 14, width at 18, height at
    // 22, planes at 26 and bits per pixel at 28.
    put32(10, 54);
    put32(14, 40);
    put32(18, 60000);
    put32(22, 60000);
    bmp[26] = 1;
    bmp[28] = 24;
    writeFile(QStringLiteral("huge.bmp"), bmp);
    writeFile(QStringLiteral("huge.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"60000\" height=\"60000\"/>");
    QByteArray pcx = test::writePcx(test::samplePcx(8, 1)).left(128);
    // xMax and yMax both become 59999, stored low byte first, so the header claims 60000 x 60000.
    pcx[8] = char(0x5F); // 60000 - 1 = 0xEA5F
    pcx[9] = char(0xEA);
    pcx[10] = char(0x5F);
    pcx[11] = char(0xEA);
    writeFile(QStringLiteral("huge.pcx"), pcx);
    writeFile(QStringLiteral("text.jpg"), "this is not a picture");
    writeFile(QStringLiteral("empty.tif"), "");
    QImage jpeg(400, 300, QImage::Format_RGB32);
    jpeg.fill(Qt::blue);
    ASSERT_TRUE(jpeg.save(path(QStringLiteral("cut.jpg")), "jpg"));
    // Only the first 200 bytes of a valid JPEG are kept.
    writeFile(QStringLiteral("cut.jpg"), readFile(path(QStringLiteral("cut.jpg"))).left(200));
    writeFile(QStringLiteral("pcx.bmp"), test::writePcx(test::samplePcx(8, 1))); // a PCX under another name

    // Each file must be refused with a non-empty reason, including one that does not exist.
    for (const char *name : {"huge.bmp", "huge.svg", "huge.pcx", "text.jpg", "empty.tif", "cut.jpg", "pcx.bmp",
                             "missing.png"}) {
        QImage decoded;
        QString why;
        EXPECT_FALSE(PictureFile::LoadPicture(path(QString::fromLatin1(name)), &decoded, &why)) << name;
        EXPECT_FALSE(why.isEmpty()) << name;
    }
}

} // namespace
