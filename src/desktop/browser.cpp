/*
 * Finds the desktop's web browser and starts it on a page file or a web address. On Windows it
 * takes the command associated with .htm, tries a DDE request to a running browser, and otherwise
 * lets the system open the file. Elsewhere it follows the desktop-entry rules.
 * DefaultDesktopEntryFile searches the mimeapps.list files and then the mimeinfo.cache files for
 * an installed entry id. ReadDesktopEntry reads that entry, ExpandDesktopEntry splits its Exec
 * value and fills in the field codes, and startEntry runs the resulting program detached.
 */
#include "browser.h"

#include "shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#include <ddeml.h>
#include <string>
#endif

namespace tw {

namespace {

// The escapes of a desktop entry's string values; any other backslash stays for the Exec rules.
QString unescapeValue(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        // A backslash at the very end of the value is copied as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[i + 1];
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape such as \" or \$ keeps both characters, so SplitExecValue's quoting
        // rules still see it.
        default: out += c; out += next; break;
        }
        // Skips the escaped character that was just handled.
        ++i;
    }
    return out;
}

QString homeRelative(const char *variable, const QString &fallback)
{
    const QString value = qEnvironmentVariable(variable);
    // The base directory variables must be absolute; anything else is ignored.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    // The fallback is relative to home: for example, "/.local/share" becomes the home path
    // followed by "/.local/share".
    return QDir::homePath() + fallback;
}

QStringList dirList(const char *variable, const QStringList &fallback)
{
    QStringList dirs;
    // Relative entries are dropped; when none remain, the fallback list is used, so an unset
    // XDG_DATA_DIRS gives /usr/local/share and /usr/share.
    for (const QString &dir : qEnvironmentVariable(variable).split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir))
            dirs << dir;
    }
    return dirs.isEmpty() ? fallback : dirs;
}

// The application folders, most important first.
QStringList applicationDirs()
{
    // The user's folder comes first, so in installedEntry its entry for an id hides a system entry
    // with the same id.
    QStringList dirs{homeRelative("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/applications")};
    for (const QString &dir : dirList("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}))
        dirs << dir + QStringLiteral("/applications");
    return dirs;
}

// The mimeapps.list files in the order they are consulted.
QStringList mimeAppsLists()
{
    QStringList desktops;
    // For example, "Foo:Bar" makes each folder list foo-mimeapps.list and bar-mimeapps.list before
    // its plain mimeapps.list.
    for (const QString &d : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        desktops << d.toLower();
    QStringList folders{homeRelative("XDG_CONFIG_HOME", QStringLiteral("/.config"))};
    folders << dirList("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")});
    // The application folders are searched last, after the user's and the system's configuration
    // folders.
    folders << applicationDirs();
    QStringList files;
    for (const QString &folder : folders) {
        for (const QString &desktop : desktops)
            files << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

// The entries a list file names for `mimeType` in `group`, in order.
QStringList listedEntries(const QString &file, const QString &group, const QString &mimeType)
{
    QFile f(file);
    // A missing or unreadable list simply names nothing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    bool inGroup = false;
    const QString key = mimeType + QLatin1Char('=');
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        // Every group header resets inGroup, so the same key under a later group does not count.
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
        else if (inGroup && line.startsWith(key))
            return line.mid(key.size()).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

// The file of an installed, visible desktop entry with this id, or empty.
QString installedEntry(const QString &desktopId)
{
    const QString id = desktopId.trimmed();
    // Rejecting a slash or a leading dot keeps the id a plain file name inside each application
    // folder.
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.')))
        return QString();
    for (const QString &dir : applicationDirs()) {
        const QString file = dir + QLatin1Char('/') + id;
        if (!QFileInfo(file).isFile())
            continue;
        // An unreadable entry, a hidden one or one without Exec gives an empty result at once;
        // later folders are not tried.
        const std::optional<DesktopEntry> entry = ReadDesktopEntry(file);
        // The first folder holding the id decides, even when it hides the entry.
        return entry && !entry->hidden && !entry->exec.isEmpty() ? file : QString();
    }
    return QString();
}

#ifdef Q_OS_WIN
// The client-only DDE instance needs a callback, but it handles no notifications and returns null
// for each one.
HDDEDATA CALLBACK ddeCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
    return nullptr;
}

// Sends the request to a running browser; false when none answers the service and topic.
bool sendDdeRequest(const DdeRequest &request)
{
    DWORD instance = 0;
    // If DDE cannot be set up, false is returned and OpenInBrowser falls back to letting the
    // system open the file.
    if (DdeInitializeW(&instance, ddeCallback, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR)
        return false;
    const std::wstring service = request.service.toStdWString();
    const std::wstring topic = request.topic.toStdWString();
    HSZ serviceHandle = DdeCreateStringHandleW(instance, service.c_str(), CP_WINUNICODE);
    HSZ topicHandle = DdeCreateStringHandleW(instance, topic.c_str(), CP_WINUNICODE);
    HCONV conversation = DdeConnect(instance, serviceHandle, topicHandle, nullptr);
    const bool answered = conversation != nullptr;
    if (answered) {
        std::wstring command = request.command.toStdWString();
        // The browser has answered; whether it takes the request is its own business.
        DdeClientTransaction(reinterpret_cast<LPBYTE>(command.data()), DWORD((command.size() + 1) * sizeof(wchar_t)),
                             conversation, nullptr, CF_UNICODETEXT, XTYP_EXECUTE, 5000, nullptr);
        DdeDisconnect(conversation);
    }
    // Both string handles are freed whether or not a conversation was made.
    DdeFreeStringHandle(instance, serviceHandle);
    DdeFreeStringHandle(instance, topicHandle);
    DdeUninitialize(instance);
    return answered;
}
#endif

} // namespace

std::optional<QStringList> SplitExecValue(const QString &exec)
{
    // Unescaping comes first, so "\s" in the value already counts as a blank when the arguments
    // are split. For example, prog "a b" c gives prog, a b and c.
    const QString value = unescapeValue(exec);
    QStringList args;
    QString current;
    bool started = false, quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
                // A closing quote ends the argument.
                if (i + 1 < value.size() && !value[i + 1].isSpace())
                    return std::nullopt;
            } else if (c == QLatin1Char('\\') && i + 1 < value.size()
                       && QStringLiteral("\"`$\\").contains(value[i + 1])) {
                current += value[++i];
            } else {
                current += c;
            }
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            // Because started is false after a separator, runs of blanks produce no empty
            // arguments.
            if (started)
                args << current;
            current.clear();
            started = false;
        } else if (c == QLatin1Char('"')) {
            if (started)
                return std::nullopt; // a quote may only open an argument
            // Setting started here means a quoted "" still yields one empty argument.
            quoted = started = true;
        } else {
            current += c;
            started = true;
        }
    }
    // A quote that is never closed makes the value malformed.
    if (quoted)
        return std::nullopt;
    if (started)
        args << current;
    return args;
}

std::optional<DesktopEntry> ReadDesktopEntry(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    DesktopEntry entry;
    entry.path = QFileInfo(path).absoluteFilePath();
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Only lines inside the [Desktop Entry] group are read; later groups in the file are
            // skipped.
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Comment lines and lines without "=" are skipped.
        if (!inEntry || eq < 0 || line.startsWith(QLatin1Char('#')))
            continue;
        // A localized key such as Name[xx] does not equal "Name", so only the plain keys are
        // stored. A repeated key overwrites the earlier value.
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Exec is kept raw because SplitExecValue does its own unescaping.
        if (key == QLatin1String("Exec"))
            entry.exec = value;
        else if (key == QLatin1String("Name"))
            entry.name = unescapeValue(value);
        else if (key == QLatin1String("Icon"))
            entry.icon = unescapeValue(value);
        else if (key == QLatin1String("Hidden"))
            entry.hidden = value == QLatin1String("true");
    }
    return entry;
}

// The entry's call with `path` for the file codes and `url` for the URL codes.
static std::optional<ProgramCall> expandEntry(const DesktopEntry &entry, const QString &path, const QString &url)
{
    const std::optional<QStringList> split = SplitExecValue(entry.exec);
    if (!split || split->isEmpty())
        return std::nullopt;
    bool fileGiven = false;
    QStringList out;
    for (const QString &arg : *split) {
        if (arg == QLatin1String("%i")) {
            if (!entry.icon.isEmpty())
                out << QStringLiteral("--icon") << entry.icon;
            continue;
        }
        // Codes are replaced after the value was split, so nothing they put in can split it.
        QString expanded;
        bool dropped = false;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            // A "%" at the end of an argument is copied as it is.
            if (arg[i] != QLatin1Char('%') || i + 1 == arg.size()) {
                expanded += arg[i];
                continue;
            }
            // The increment skips the code letter, so it is not copied.
            switch (arg[++i].unicode()) {
            case 'f': case 'F': expanded += path; fileGiven = true; break;
            case 'u': case 'U': expanded += url; fileGiven = true; break;
            case 'c': expanded += entry.name; break;
            case 'k': expanded += entry.path; break;
            case 'i': expanded += entry.icon; break;
            case '%': expanded += QLatin1Char('%'); break;
            default: dropped = true; break; // retired or unknown codes stand for nothing
            }
        }
        // An argument made only of unknown codes disappears, but "x%d" still gives "x".
        if (dropped && expanded.isEmpty())
            continue;
        out << expanded;
    }
    if (out.isEmpty())
        return std::nullopt;
    if (!fileGiven)
        out << url;
    ProgramCall call;
    // The first word of the expanded value is the program; the rest are its arguments.
    call.program = out.takeFirst();
    call.arguments = out;
    return call;
}

std::optional<ProgramCall> ExpandDesktopEntry(const DesktopEntry &entry, const QString &file)
{
    // A relative file name is resolved against the current directory before both the path and its
    // URL are made.
    const QString path = QFileInfo(file).absoluteFilePath();
    return expandEntry(entry, path, QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

std::optional<ProgramCall> ExpandDesktopEntry(const DesktopEntry &entry, const QUrl &address)
{
    // Browsers take an address where a file is asked for too.
    const QString text = address.toString(QUrl::FullyEncoded);
    return expandEntry(entry, text, text);
}

QString DefaultDesktopEntryFile(const QString &mimeType)
{
    // Ids that are listed but not installed are skipped, moving on to the next id and then to the
    // next list file.
    for (const QString &list : mimeAppsLists()) {
        for (const QString &id : listedEntries(list, QStringLiteral("Default Applications"), mimeType)) {
            const QString file = installedEntry(id);
            if (!file.isEmpty())
                return file;
        }
    }
    // The caches are consulted only when no list file yields an installed entry.
    for (const QString &dir : applicationDirs()) {
        for (const QString &id : listedEntries(dir + QStringLiteral("/mimeinfo.cache"), QStringLiteral("MIME Cache"), mimeType)) {
            const QString file = installedEntry(id);
            if (!file.isEmpty())
                return file;
        }
    }
    return QString();
}

std::optional<DdeRequest> BrowserDdeRequest(const QString &browserCommand, const QString &file)
{
    // Two browsers are recognised by a substring of the lowercased command. Each gets its own
    // service name and command format on the topic WWW_OpenURL.
    const QString command = browserCommand.toLower();
    const QString topic = QStringLiteral("WWW_OpenURL");
    if (command.contains(QLatin1String("netscape")))
        return DdeRequest{QStringLiteral("Netscape"), topic, QStringLiteral("file:///") + file};
    if (command.contains(QLatin1String("iexplore")))
        return DdeRequest{QStringLiteral("IExplore"), topic,
                          QStringLiteral("\"file:") + file + QStringLiteral("\",,-1,,,,,")};
    return std::nullopt;
}

#ifndef Q_OS_WIN
// Starts the browser's call made from `entryFile`, in `folder`, saying why when it cannot.
static BrowserStart startEntry(const QString &entryFile, const std::optional<ProgramCall> &call, const QString &folder,
                               QString *reason)
{
    // The reason is written only when the caller passed a pointer for it.
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return BrowserStart::Failed;
    };
    if (!call)
        return fail(QStringLiteral("The browser's entry %1 has no command that can be run.").arg(entryFile));
    QString program = call->program;
    // A bare program name is looked up on PATH; if it is not found, program becomes empty.
    if (!QDir::isAbsolutePath(program))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty() || !QFileInfo(program).isExecutable())
        return fail(QStringLiteral("The browser's program %1 was not found.").arg(call->program));
    // The program is started detached, with folder as its working directory, so it outlives this
    // program.
    if (!QProcess::startDetached(program, call->arguments, folder))
        return fail(QStringLiteral("The browser's program %1 could not be started.").arg(program));
    return BrowserStart::Started;
}
#endif

BrowserStart OpenInBrowser(const QString &file, QString *reason)
{
    auto fail = [reason](BrowserStart result, const QString &why) {
        if (reason)
            *reason = why;
        return result;
    };
    const QString path = QFileInfo(file).absoluteFilePath();
#ifdef Q_OS_WIN
    const QString command = AssociatedCommand(QStringLiteral(".htm"));
    if (command.isEmpty())
        return fail(BrowserStart::NoBrowser, QStringLiteral("No program is registered for HTML files."));
    // The DDE command carries the path with native separators.
    const std::optional<DdeRequest> request = BrowserDdeRequest(command, QDir::toNativeSeparators(path));
    if (request && sendDdeRequest(*request))
        return BrowserStart::Started;
    // Not running, or a browser that takes no requests: the system opens the file, starting it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return fail(BrowserStart::Failed, QStringLiteral("The browser could not be started."));
    return BrowserStart::Started;
#else
    const QString entryFile = DefaultDesktopEntryFile(QStringLiteral("text/html"));
    if (entryFile.isEmpty())
        return fail(BrowserStart::NoBrowser, QStringLiteral("No program is registered for HTML files."));
    const std::optional<DesktopEntry> entry = ReadDesktopEntry(entryFile);
    // An unreadable entry gives no call, and startEntry then reports that no command can be run.
    // The browser runs in the page's own folder.
    return startEntry(entryFile, entry ? ExpandDesktopEntry(*entry, path) : std::nullopt,
                      QFileInfo(path).absolutePath(), reason);
#endif
}

BrowserStart OpenAddressInBrowser(const QUrl &address, QString *reason)
{
    auto fail = [reason](BrowserStart result, const QString &why) {
        if (reason)
            *reason = why;
        return result;
    };
    static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                        QStringLiteral("mailto")};
    if (!address.isValid() || !schemes.contains(address.scheme()))
        return fail(BrowserStart::Failed, QStringLiteral("%1 is not a web address.").arg(address.toString()));
#ifdef Q_OS_WIN
    if (!QDesktopServices::openUrl(address))
        return fail(BrowserStart::Failed, QStringLiteral("The browser could not be started."));
    return BrowserStart::Started;
#else
    // The program for the address's scheme, else the one for pages.
    QString entryFile = DefaultDesktopEntryFile(QStringLiteral("x-scheme-handler/") + address.scheme());
    if (entryFile.isEmpty())
        entryFile = DefaultDesktopEntryFile(QStringLiteral("text/html"));
    if (entryFile.isEmpty())
        return fail(BrowserStart::NoBrowser, QStringLiteral("No program is registered for web addresses."));
    const std::optional<DesktopEntry> entry = ReadDesktopEntry(entryFile);
    // The working directory is the home folder, because an address has no folder of its own.
    return startEntry(entryFile, entry ? ExpandDesktopEntry(*entry, address) : std::nullopt, QDir::homePath(), reason);
#endif
}

} // namespace tw
