#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

// Find and replace across many files at once, byte for byte outside the replaced text.
namespace tw::ProjectReplace {

struct Options
{
    QString find;
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false; // QRegularExpression; ^ and $ match at every line break (CR, LF or CR LF)
};

// One match. `line` and `column` count from 1; `start`, `length` and `column` are in characters
// (UTF-16 code units) of the file's text, the byte-order mark not counted. `context` is the line the
// match starts on, without its line break, shortened around the match when the line is very long.
struct Hit
{
    QString file;
    int line = 0;
    int column = 0;
    qsizetype start = 0;
    qsizetype length = 0;
    QString context;
};

// A file left alone, and why ("binary", "unreadable: ...", "changed on disk since the search", ...).
struct Skipped
{
    QString file;
    QString reason;
};

// What a file held when it was searched, so a replace can tell whether it changed since.
struct FileStamp
{
    qint64 size = -1;
    QDateTime modified;
    QByteArray digest;       // of the file's bytes, or of the editor's text when `fromEditor`
    bool fromEditor = false; // searched in the text an editor holds, not on disk
};

struct SearchResult
{
    QList<Hit> hits;         // in the order of the files given, each file's by position
    QList<Skipped> skipped;
    QString error;           // a bad regular expression or nothing to find; then nothing was searched
    bool cancelled = false;
    QHash<QString, FileStamp> files; // the files with hits
};

// The text of a file as an open editor holds it, or nothing when the file is not open.
using OpenText = std::function<std::optional<QString>(const QString &file)>;

// Searches the files. Binary files (a NUL byte in the first 8 KB, UTF-16 with a byte-order mark
// excepted), unreadable ones and anything but regular files are skipped and listed. Files are
// read as the editor reads them (UTF-8, with or without a byte-order mark, else 8-bit text), and
// UTF-16 with a byte-order mark. A file `openText` answers for is searched in that text instead
// of its bytes on disk. `progress` receives (files done, files in all). A regular expression's
// empty matches are no hits. Files are read on several threads; every callback runs on the
// caller's thread.
SearchResult Search(const QStringList &files, const Options &options, const std::atomic_bool *cancel = nullptr,
                    const std::function<void(int, int)> &progress = {}, const OpenText &openText = {});

struct ReplaceResult
{
    QStringList changed;    // written on disk (by UndoLast: put back)
    QList<Skipped> skipped;
    QStringList toEditor;   // whose new text went to `editorText`
};

// Replaces the given hits (all of a search, or the ticked ones) with `replacement`; with a regular
// expression, \0 to \99 stand for the captures and \\ for a backslash. Each file is rewritten once,
// all of them through one SaveBatch, keeping its encoding, byte-order mark and line breaks: only
// the bytes of the replaced text change. A file that cannot be written is skipped and listed. A file changed on disk since the search is skipped and listed, as is
// an 8-bit file the replacement has characters for that it cannot hold. Files for which `inEditor`
// answers true are not written: their new text goes to `editorText(file, newText)`. Their text is
// the one `openText` answers now, which must be the one searched; without `openText` only a file
// searched on disk and unchanged there can be handed over.
// Files are written on several threads; the callbacks run on the caller's thread. Starts a new
// record for UndoLast, dropping the one before.
ReplaceResult Replace(const SearchResult &search, const QList<Hit> &hits, const QString &replacement,
                      const Options &options, const std::function<bool(const QString &)> &inEditor = {},
                      const std::function<void(const QString &, const QString &)> &editorText = {},
                      const OpenText &openText = {});

// Puts back the previous bytes of every file the last Replace wrote (kept in memory until the next
// Replace or exit) and forgets them. A file changed again since is left as it is and listed as
// skipped. Text handed to an editor is the editor's to undo.
ReplaceResult UndoLast();

} // namespace tw::ProjectReplace
