#pragma once

#include "sitefinding.h"

#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>

// Checks every local reference of a project's pages against the files on the disk and the
// project's Publish folder.
namespace tw::LinkCheck {

struct Site {
    QStringList files;         // every file of the project folder (full paths), pages among them
    QStringList publishFiles;  // the files of its Publish folder (full paths; a subset or not of `files`)
};

// Pages are the files whose extension contains "htm". Checks every local reference of every page
// and returns the findings sorted by file, line, column. `progress(done, total)` is called now and
// then from the calling thread; `cancel` is polled between pages.
QList<SiteFinding> Check(const Site &site, const std::atomic_bool *cancel = nullptr,
                         const std::function<void(int, int)> &progress = {});

// A page's text as the editor would show it: UTF-8 when valid (a byte-order mark dropped), UTF-16
// with its byte-order mark, else 8-bit. False, with `error` set, when the file cannot be read or
// holds NUL bytes in its first 8 KB (a binary file); `binary` tells which.
bool ReadPage(const QString &path, QString *text, QString *error, bool *binary);

} // namespace tw::LinkCheck
