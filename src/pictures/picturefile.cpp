#include "picturefile.h"

#include "pcxreader.h"
#include "util/utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace tw::PictureFile {

namespace {
constexpr qint64 kAllocationLimitBytes = qint64(kAllocationLimitMb) * 1024 * 1024;

bool fail(QString *errorString, const QString &why)
{
    if (errorString)
        *errorString = why;
    return false;
}
} // namespace

QString classicPattern()
{
    return QStringLiteral("*.bmp;*.jpg;*.tif;*.jpeg;*.tiff;*.xbm;*.dib;*.pcx");
}

QString allPicturesPattern()
{
    return classicPattern() + QStringLiteral(";*.png;*.gif;*.webp;*.svg");
}

QStringList patternList(const QString &pattern)
{
    return pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

QStringList matchingFiles(const QString &dir, const QString &pattern)
{
    if (dir.isEmpty())
        return {};
    // Name filters of QDir ignore case unless told otherwise.
    QDir d(dir);
    d.setNameFilters(patternList(pattern));
    d.setFilter(QDir::Files);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    // A link to a pipe or a device passes the filter; such a name could never be shown.
    QStringList names;
    for (const QFileInfo &info : d.entryInfoList())
        if (info.isFile())
            names.append(info.fileName());
    return names;
}

bool LoadPicture(const QString &path, QImage *image, QString *errorString)
{
    QFile file;
    if (!OpenRegularFile(&file, path, errorString))
        return false;

    if (ExtensionOf(path).compare(QLatin1String("pcx"), Qt::CaseInsensitive) == 0) {
        PcxReader::Error error = PcxReader::NoError;
        if (!PcxReader::read(&file, image, kAllocationLimitBytes, &error))
            return fail(errorString, PcxReader::errorString(error));
        return true;
    }

    QImageReader reader(&file);
    // What the file holds decides, not its name: ".dib" names Qt's reader of headerless bitmaps,
    // while the files carry a whole bitmap file.
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    // Readers that know the size before decoding are held to the same limit here, so formats
    // whose plugin allocates without asking (vector pictures) are refused too.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > kAllocationLimitBytes)
        return fail(errorString, QStringLiteral("the picture is too large"));
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return fail(errorString, reader.errorString());
    *image = decoded;
    return true;
}

QImage fitToBox(const QImage &picture, const QSize &box)
{
    if (picture.isNull() || box.isEmpty())
        return QImage();
    // Smooth scaling of palette pictures goes through a slow general path; one pass through the
    // colour table first is much quicker.
    if (picture.format() == QImage::Format_Indexed8 || picture.format() == QImage::Format_Mono ||
        picture.format() == QImage::Format_MonoLSB) {
        const QImage::Format colour = picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        return picture.convertToFormat(colour).scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString ImgTag(const QString &path, const QString &alt, const QString &align, const QString &quote)
{
    QString tag = QStringLiteral("<IMG SRC=") + quote + FileNameOf(path) + quote;
    if (!alt.isEmpty())
        tag += QStringLiteral(" ALT=") + quote + alt + quote;
    if (align != QLatin1String("None"))
        tag += QStringLiteral(" ALIGN=") + align.toUpper();
    return tag + QLatin1Char('>');
}

} // namespace tw::PictureFile
