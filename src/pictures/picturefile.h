#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tw {

// Pictures for the IMG Builder: which files it lists, how a file is decoded, and the tag it writes.
namespace PictureFile {

// The most memory one decoded picture may take; larger pictures are refused before they are
// allocated.
inline constexpr int kAllocationLimitMb = 256;

// The file list's patterns: the classic set, and the same with the formats today's pages use.
QString classicPattern();     // "*.bmp;*.jpg;*.tif;*.jpeg;*.tiff;*.xbm;*.dib;*.pcx"
QString allPicturesPattern(); // the classic set and *.png;*.gif;*.webp;*.svg
QStringList patternList(const QString &pattern);

// The names of the plain files in `dir` matching `pattern` (ignoring case), sorted ignoring case.
QStringList matchingFiles(const QString &dir, const QString &pattern);

// Decodes a picture: ".pcx" files (any case) with our PCX reader, everything else with Qt's image
// readers. False, with a reason, for a file that cannot be read or decoded or is too large.
bool LoadPicture(const QString &path, QImage *image, QString *errorString = nullptr);

// The picture made to fill a box of `box` pixels (stretched, as the preview shows it).
QImage fitToBox(const QImage &picture, const QSize &box);

// The IMG tag for a picture at `path`: its file name only, the ALT text when there is one, and
// the alignment in upper case unless it is "None".
QString ImgTag(const QString &path, const QString &alt, const QString &align, const QString &quote = QStringLiteral("\""));

} // namespace PictureFile

} // namespace tw
