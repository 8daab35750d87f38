#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tw {

// The program's command line, read from the bytes the system passed before Qt sees any of it, so a
// file name is never taken for one of Qt's own options.
//
//   tagwright [--platform NAME | --style NAME | --reverse | ...] [--] [FILE]
//   tagwright --export-rtf IN OUT
//   tagwright --help | --version
//   tagwright --publish PROJECT [--password-stdin] [--dry-run] [--changed] [--overwrite-changed]
//   tagwright --check PROJECT | --check-links PROJECT | --validate FILE...
//
// Qt's options are recognised only in their double-dash spelling; a word with one dash is a file
// name ("-reverse" is the file of that name). "--" ends the options. The words of the file name are
// joined with blanks: the command line carries at most one document path.
struct CommandLine
{
    enum class Mode { Editor, ExportRtf, Publish, Check, CheckLinks, Validate, Help, Version, Error };

    Mode mode = Mode::Editor;
    // What Qt is given: the program name and Qt's own options, in Qt's single-dash form.
    QList<QByteArray> qtArguments;
    // The document path as the file system's bytes; empty when none was given.
    QByteArray document;
    // The arguments of --export-rtf, as bytes.
    QList<QByteArray> exportArguments;
    // Mode::Publish: the project folder's text and the switches given with it.
    QString publishProject;
    bool passwordStdin = false;
    bool dryRun = false;
    bool changedOnly = false;
    bool overwriteChanged = false;
    // Mode::Check and Mode::CheckLinks: the project folder's text.
    QString checkProject;
    // Mode::Validate: the pages, as bytes.
    QList<QByteArray> validateFiles;
    // Mode::Error: what was wrong, for standard error.
    QString error;
};

CommandLine ParseCommandLine(const QList<QByteArray> &argv);

// What --help prints: every option, one per line.
QString CommandLineUsage();

// Turns a file name given as bytes into the name Qt file functions reach the same file by.
// A name that is not valid UTF-8 cannot be represented (Qt would turn its bytes into U+FFFD and name
// another file): the answer is false and `problem` says so, naming the bytes.
bool FileNameFromBytes(const QByteArray &bytes, QString *name, QString *problem);

// The bytes shown readably: printable ASCII as it is, other bytes that are not part of valid UTF-8
// as \xNN.
QString DescribeNameBytes(const QByteArray &bytes);

} // namespace tw
