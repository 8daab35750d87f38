#pragma once

#include <QString>
#include <QUrl>
#include <QStringList>

#include <optional>

// Finding the desktop's web browser for HTML files and starting it on one file. The browser is
// always started as a program with an argument list: a file name never passes through a shell.
namespace tw {

// A program and its arguments, as given to the system to start.
struct ProgramCall
{
    QString program;
    QStringList arguments;
};

// The arguments of a desktop entry's Exec value, after the value's own escapes (\s, \n, \t, \r,
// \\) and the entry's quoting rules; empty when the value is malformed (an unfinished quote, a
// quote inside an argument).
std::optional<QStringList> SplitExecValue(const QString &exec);

// What a desktop entry says about starting its program.
struct DesktopEntry
{
    QString path; // the entry file itself
    QString exec;
    QString name;
    QString icon;
    bool hidden = false;
};
// Reads the [Desktop Entry] group of a file; nullopt when the file cannot be read.
std::optional<DesktopEntry> ReadDesktopEntry(const QString &path);

// The call that opens `file` (an absolute path) with the entry's program: %f and %F become the
// path, %u and %U its file URL, each one argument whatever characters it holds; %i, %c, %k as the
// entry format defines them; %% a percent sign; the retired codes are dropped. An Exec without a
// file code gets the URL as its last argument. nullopt when the Exec value is malformed or empty.
std::optional<ProgramCall> ExpandDesktopEntry(const DesktopEntry &entry, const QString &file);
// The same for a web address: every file and URL code becomes the address, as one argument.
std::optional<ProgramCall> ExpandDesktopEntry(const DesktopEntry &entry, const QUrl &address);

// The desktop entry file of the default program for a MIME type: the first installed entry named
// under [Default Applications] in the mimeapps.list files, in the order the desktop looks at
// them (the user's configuration, the system's, then the application folders; a desktop's own list
// before the common one), else the first installed one the application folders' caches list for
// the type. Empty when none.
QString DefaultDesktopEntryFile(const QString &mimeType);

enum class BrowserStart {
    Started,
    NoBrowser, // no program is registered for HTML files
    Failed,    // one is, but it could not be started; see the reason
};

// Shows `file` (an absolute path) in the desktop's default browser for HTML, started as a
// separate program in the file's own folder. The browser hands the page to a window it already
// has open itself.
BrowserStart OpenInBrowser(const QString &file, QString *reason = nullptr);
// Shows a web address (http, https, ftp or mailto; anything else is refused) with the desktop's
// program for its scheme, else its browser for pages, given the address as its one argument.
BrowserStart OpenAddressInBrowser(const QUrl &address, QString *reason = nullptr);

// The request a browser that speaks DDE takes for `file`, chosen by the name in its open command;
// nullopt for a browser that does not.
struct DdeRequest
{
    QString service;
    QString topic;
    QString command;
};
std::optional<DdeRequest> BrowserDdeRequest(const QString &browserCommand, const QString &file);

} // namespace tw
