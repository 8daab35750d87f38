#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tw::test {

// A stand-in web browser registered as the desktop's default for HTML files in desktop
// directories of its own (the XDG variables point there while it lives). Each start records its
// working directory and its arguments, byte for byte.
class ProbeBrowser
{
public:
    struct Call
    {
        QString workingDirectory;
        QStringList arguments;
    };

    ProbeBrowser();
    ~ProbeBrowser();
    ProbeBrowser(const ProbeBrowser &) = delete;
    ProbeBrowser &operator=(const ProbeBrowser &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // Installs the probe under `desktopId` with this Exec value; "@PROBE@" in it stands for the
    // probe program's path (which holds a blank, so it must be quoted). `registerDefault` names it
    // the default for text/html in the user's mimeapps.list.
    void install(const QString &exec = QStringLiteral("\"@PROBE@\" %U"), bool registerDefault = true,
                 const QString &desktopId = QStringLiteral("probe-browser.desktop"));
    // Writes a file under the probe's own desktop folders ("data/…", "config/…").
    void writeFile(const QString &relative, const QByteArray &bytes) const;
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    QString program() const;

    // The `n`th start (0 first), waited for up to a few seconds; nullopt when it never came.
    std::optional<Call> call(int n = 0) const;
    int callCount() const;

private:
    QTemporaryDir m_dir;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_saved;
};

} // namespace tw::test
