#pragma once

#include "sitefinding.h"

#include <QList>
#include <QString>

// Markup checking of pages with the linked HTML library. Every call has a parser of its own, so
// pages may be checked on several threads at once.
namespace tw::Validate {

// libtidy's errors and warnings for one page's text (as the editor holds it), at the line and column
// tidy reports them, the column counted as the editor counts it (a tab as one, UTF-16 code units as
// in QString); the page is never changed. `file` goes into each finding. Past 10,000 findings the
// rest are counted in one closing finding (an error if any of them is); a page of more than 256 MB
// of UTF-8 gives one error saying it is too large.
QList<SiteFinding> Text(const QString &file, const QString &pageText);
// The same for a file on disk, decoded as documents are (util/textcodec.h: UTF-8 with or without its
// byte-order mark, anything else 8-bit) and besides as UTF-16 or UTF-32 by their byte-order marks; a
// missing, unreadable or binary file gives one finding saying so.
QList<SiteFinding> File(const QString &path);
// Tidy's cleaned text of the page (for the "Tidy Page" command), or an empty string with `error` set.
QString Tidied(const QString &pageText, QString *error = nullptr);

} // namespace tw::Validate
