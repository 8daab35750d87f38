/*
 * Records what was uploaded where, and compares local files with that record by size and SHA-256.
 * Entries live in a hash keyed by target, a tab and the remote name. load fills the hash from the
 * tab-separated file, changed fingerprints a local file and compares it with its entry, and
 * remember adds or replaces an entry. save writes the whole hash back. Nothing is loaded or saved
 * implicitly: callers call load before changed, and save to keep new entries.
 */
#include "publishmemory.h"

#include "digestingreader.h"
#include "util/filesave.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tw {

PublishMemory::PublishMemory(const QString &path)
    : m_path(path)
{
}

QString PublishMemory::target(const FtpServer &server, const QString &remoteDirectory)
{
    return QStringLiteral("%1://%2@%3:%4/%5")
        .arg(QLatin1String(uploadProtocol(server.security).key), server.user, server.host.toLower())
        .arg(server.port)
        .arg(remoteDirectory);
}

bool PublishMemory::fingerprint(const QString &localPath, Fingerprint *print)
{
    QFile f(localPath);
    // Empty paths, directories and files that cannot be opened all give false, which changed
    // treats as changed.
    if (localPath.isEmpty() || !QFileInfo(localPath).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    // The same digest as an upload takes of what it sends.
    DigestingReader reader;
    reader.start(&f, f.size());
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    // The size comes from the bytes actually read, not from f.size(). A negative read, or an empty
    // digest, gives false.
    for (qint64 n; (n = reader.read(block.data(), block.size())) != 0; total += n)
        if (n < 0)
            return false;
    const QByteArray sum = reader.digest();
    if (sum.isEmpty())
        return false;
    print->size = total;
    // Stored as hex, the same form the file keeps.
    print->sha256 = sum.toHex();
    return true;
}

bool PublishMemory::changed(const QString &target, const QString &localPath) const
{
    // The entry is found by the name the file would have on the server, so local files that share
    // a remote name share one entry.
    const auto it = m_sent.constFind(target + QLatin1Char('\t') + FtpSession::remoteNameOf(localPath));
    if (it == m_sent.constEnd())
        return true;
    Fingerprint now;
    // A file that cannot be read counts as changed, so it is offered again.
    return !fingerprint(localPath, &now) || !(now == it->local);
}

void PublishMemory::remember(const QString &target, const QString &remoteName, const Fingerprint &print,
                             const Remote &remote)
{
    // Inserting under an existing key replaces that entry.
    m_sent.insert(target + QLatin1Char('\t') + remoteName, Entry{print, remote});
}

PublishMemory::Remote PublishMemory::remote(const QString &target, const QString &remoteName) const
{
    // A missing key gives a default Entry, whose Remote is -1, -1 and so unknown.
    return m_sent.value(target + QLatin1Char('\t') + remoteName).remote;
}

bool PublishMemory::load(QString *errorString)
{
    // Clearing first keeps a reload from mixing in stale entries; a missing file leaves the memory
    // empty and succeeds.
    m_sent.clear();
    QFile f(m_path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (errorString)
            *errorString = f.errorString();
        return false;
    }
    // One line per file: target, remote name, size, SHA-256, and (since the server's side was
    // recorded) the server's size and time, separated by tabs.
    for (const QByteArray &raw : f.readAll().split('\n')) {
        // Trimming removes the "\r" of the CRLF endings save writes. Blank lines and lines with
        // other field counts are skipped.
        const QList<QByteArray> fields = raw.trimmed().split('\t');
        if (fields.size() != 4 && fields.size() != 6)
            continue;
        bool ok = false;
        // A size that does not parse drops the whole line; the digest text is taken as it stands.
        Fingerprint print{fields[2].toLongLong(&ok), fields[3]};
        Remote remote;
        if (ok && fields.size() == 6) {
            bool sizeOk = false, timeOk = false;
            // If either remote field fails to parse, the entry is kept with the remote side
            // unknown.
            remote = {fields[4].toLongLong(&sizeOk), fields[5].toLongLong(&timeOk)};
            if (!sizeOk || !timeOk)
                remote = {};
        }
        if (ok)
            remember(QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]), print, remote);
    }
    return true;
}

bool PublishMemory::save(QString *errorString) const
{
    QStringList keys = m_sent.keys();
    // Sorting the keys gives the same file for the same memory. Each key carries its own tab, so
    // it fills the first two fields.
    std::sort(keys.begin(), keys.end());
    QByteArray out;
    for (const QString &key : keys) {
        const Entry &e = m_sent.value(key);
        out += key.toUtf8() + '\t' + QByteArray::number(e.local.size) + '\t' + e.local.sha256;
        // The remote fields are written only when known, so every line has 4 or 6 fields, the
        // counts load accepts.
        if (e.remote.known())
            out += '\t' + QByteArray::number(e.remote.size) + '\t' + QByteArray::number(e.remote.time);
        out += "\r\n";
    }
    return SaveFileContents(m_path, {QByteArrayView(out)}, errorString);
}

} // namespace tw
