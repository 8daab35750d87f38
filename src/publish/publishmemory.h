#pragma once

#include "ftpsession.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace tw {

// What was last sent where: per server, user and remote directory, the size and SHA-256 of each
// file sent successfully, by its remote name, and the size and time the server showed for it right
// after. Kept in a small file of the data directory, replaced whole on every save.
class PublishMemory
{
public:
    static constexpr char kFileName[] = "published.dat";

    struct Fingerprint {
        qint64 size = -1;
        QByteArray sha256; // hex
        bool operator==(const Fingerprint &) const = default;
    };

    explicit PublishMemory(const QString &path);

    // A missing file is an empty memory.
    bool load(QString *errorString = nullptr);
    bool save(QString *errorString = nullptr) const;

    // The key of an upload destination.
    static QString target(const FtpServer &server, const QString &remoteDirectory);
    // False when the file cannot be read.
    static bool fingerprint(const QString &localPath, Fingerprint *print);

    // What the server showed of a file right after it was sent; -1 where it did not tell.
    struct Remote {
        qint64 size = -1;
        qint64 time = -1;
        bool known() const { return size >= 0 || time >= 0; }
    };

    // True when the file was never sent to the target under its name, or differs from what was.
    bool changed(const QString &target, const QString &localPath) const;
    void remember(const QString &target, const QString &remoteName, const Fingerprint &print, const Remote &remote);
    // What the server showed of the file last sent there under `remoteName`; unknown when nothing was.
    Remote remote(const QString &target, const QString &remoteName) const;

private:
    struct Entry {
        Fingerprint local;
        Remote remote;
    };
    QString m_path;
    QHash<QString, Entry> m_sent; // target + '\t' + remote name
};

} // namespace tw
