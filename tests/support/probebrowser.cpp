/*
 * Sets up a private desktop environment in a temporary directory, with a shell script that the
 * environment treats as its browser. The constructor saves the XDG variables, points them into the
 * directory and writes the script. install() then adds a desktop entry and, if asked, a
 * mimeapps.list default. Each run of the script drops a numbered record under "calls", which
 * call() and callCount() read back. The destructor puts each saved variable back as it was when
 * the object was made.
 */
#include "probebrowser.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace tw::test {

namespace {
// The variables the constructor saves and the destructor restores or unsets; all five are changed
// below, so all five must be listed here.
const char *const kVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                  "XDG_CURRENT_DESKTOP"};
}

ProbeBrowser::ProbeBrowser()
{
    for (const char *name : kVariables) {
        // A variable that is set but empty is saved as an empty array and an unset one as nullopt,
        // so the destructor can restore either state exactly.
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
    }
    qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    // The machine's own lists and applications stay out of it.
    qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("system-data")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", m_dir.filePath(QStringLiteral("system-config")).toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    // The script only looks for free numbers in "calls" and writes there, so the folder must exist
    // before the first start.
    QDir().mkpath(m_dir.filePath(QStringLiteral("calls")));
    QDir().mkpath(m_dir.filePath(QStringLiteral("data/applications")));

    // Each start writes its record under a fresh name and renames it into place when complete.
    const QString script = QStringLiteral(
        "#!/bin/sh\n"
        "calls='%1'\n"
        "n=0; while [ -e \"$calls/$n\" ]; do n=$((n+1)); done\n"
        "{ printf '%s\\0' \"$(pwd)\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$calls/.$$\"\n"
        "mv \"$calls/.$$\" \"$calls/$n\"\n").arg(m_dir.filePath(QStringLiteral("calls")));
    // The script takes the first free number n, writes its record under ".<pid>" and renames it to
    // n. The numbered file therefore appears only when the record is complete. A record is
    // NUL-terminated fields: the working directory, then each argument.
    writeFile(QStringLiteral("probe dir/browser.sh"), script.toUtf8());
    // Owner-only read, write and execute; without the execute bit the desktop launcher could not
    // start the script.
    QFile::setPermissions(program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ProbeBrowser::~ProbeBrowser()
{
    // Runs after the temporary directory is still alive, since members are destroyed only after
    // this body.
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString ProbeBrowser::program() const
{
    return m_dir.filePath(QStringLiteral("probe dir/browser.sh"));
}

void ProbeBrowser::writeFile(const QString &relative, const QByteArray &bytes) const
{
    const QString p = m_dir.filePath(relative);
    // Creates parent folders first, so a path such as "data/applications/x.desktop" works in a
    // fresh directory. A file that cannot be opened is left unwritten, with no report.
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void ProbeBrowser::install(const QString &exec, bool registerDefault, const QString &desktopId)
{
    QString value = exec;
    // With the default Exec, "\"@PROBE@\" %U" becomes "\"<tmp>/probe dir/browser.sh\" %U"; the
    // quotes keep the blank in "probe dir" inside one argument.
    value.replace(QLatin1String("@PROBE@"), program());
    writeFile(QStringLiteral("data/applications/") + desktopId,
              QStringLiteral("[Desktop Entry]\nType=Application\nName=Probe\nIcon=probe-icon\nExec=%1\n"
                             "MimeType=text/html;\n").arg(value).toUtf8());
    // mimeapps.list is written whole each time, so a later registration replaces an earlier one.
    if (registerDefault)
        writeFile(QStringLiteral("config/mimeapps.list"),
                  QStringLiteral("[Default Applications]\ntext/html=%1;\n").arg(desktopId).toUtf8());
}

int ProbeBrowser::callCount() const
{
    // entryList without QDir::Hidden leaves out the script's ".<pid>" files, so only complete,
    // renamed records are counted.
    return int(QDir(m_dir.filePath(QStringLiteral("calls"))).entryList(QDir::Files).size());
}

std::optional<ProbeBrowser::Call> ProbeBrowser::call(int n) const
{
    const QString file = m_dir.filePath(QStringLiteral("calls/") + QString::number(n));
    // Polls every 20 ms for up to 10 s. Because the record appears only by rename, once it exists
    // it is complete.
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(file) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Example: "/w\0a\0b\0" splits into "/w", "a", "b", "". The empty piece after the last
    // terminator is dropped next, giving working directory "/w" and arguments a, b.
    QList<QByteArray> fields = f.readAll().split('\0');
    if (fields.isEmpty())
        return std::nullopt;
    fields.removeLast(); // after the last terminator
    Call c;
    if (!fields.isEmpty())
        c.workingDirectory = QFile::decodeName(fields.takeFirst());
    for (const QByteArray &field : fields)
        c.arguments << QFile::decodeName(field);
    return c;
}

} // namespace tw::test
