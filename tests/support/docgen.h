#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tw::test {

struct GeneratedDoc
{
    QString name;
    QByteArray bytes;
};

// Documents that stress byte-exactness: every byte value but 0x1A, CR LF / LF / lone CR / mixed
// line breaks, UTF-8 with and without a byte-order mark, invalid UTF-8, NUL bytes, empty files,
// HTML with tags, comments and script blocks.
QList<GeneratedDoc> generatedDocuments(int seed = 1);

// A well-formed HTML5 page around `body`, which starts on line 8: neither the link check nor
// validation has anything to say about the rest of it.
QByteArray wellFormedPage(const QByteArray &body);

} // namespace tw::test
