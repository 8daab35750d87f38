#include "registry.h"

#include "util/filesave.h"
#include "util/utility.h"

#include <QSettings>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#define TW_SETTINGS_IN_A_FILE
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QDateTime>
#include <QMap>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tw {

namespace {
QString keyOf(const QString &subkey, const QString &valueName)
{
    QString group = subkey;
    while (group.startsWith(QLatin1Char('\\')) || group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group + QLatin1Char('/') + (valueName.isEmpty() ? QStringLiteral("Default") : valueName);
}

const QString kOrganisation = QStringLiteral("Corvane");
const QString kApplication = QStringLiteral("Tagwright");

#ifdef TW_SETTINGS_IN_A_FILE
bool writeScratch(const QString &path, const QByteArray &bytes, QString *why)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush()) {
        f.close();
        if (f.error() == QFileDevice::NoError)
            return true;
    }
    *why = f.errorString();
    return false;
}

bool readScratch(const QString &path, QByteArray *bytes, QString *why)
{
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        *bytes = f.readAll();
        if (f.error() == QFileDevice::NoError)
            return true;
    }
    *why = f.errorString();
    return false;
}

// The scratch folders a write lays the store out in, in the temporary folder; a write that is
// killed leaves its folder, which holds a copy of the settings.
const QString kScratchPrefix = QStringLiteral("Tagwright-");
const QStringList kScratchFiles = {QStringLiteral("draft.conf"), QStringLiteral("check.conf")};

QString storePath()
{
    return QSettings(kOrganisation, kApplication).fileName();
}

void configureLock(QLockFile &lock)
{
    // A lock file left empty by a program killed while making it names no process; by default it
    // would block every save for half a minute. Writers hold it for milliseconds.
    lock.setStaleLockTime(3000);
}

// Why no lock file could be made in `folder`: the system's reason (a full disk, a folder that
// cannot be written), found by making a small file there.
QString lockFailure(const QString &folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.Tagwright-probe-XXXXXX"));
    if (!probe.open())
        return probe.errorString();
    if (probe.write(QByteArray(64, '\n')) != 64 || !probe.flush())
        return probe.errorString();
    return QStringLiteral("The settings file cannot be locked for writing.");
}

// QSettings keeps what it read of a file and reads it again only when the file's size or its
// modification time (to the millisecond) changed; a store replaced within the same millisecond
// with as many bytes must still look changed.
void markChanged(const QString &path, const QFileInfo &before)
{
    const QFileInfo after(path);
    const qint64 ms = before.lastModified().toMSecsSinceEpoch();
    if (!before.exists() || after.size() != before.size() || after.lastModified().toMSecsSinceEpoch() != ms)
        return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t((ms + 1) / 1000), long((ms + 1) % 1000) * 1000000}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}
#endif

} // namespace

QString RegGetString(const QString &subkey, const QString &valueName)
{
    const QVariant v = QSettings(kOrganisation, kApplication).value(keyOf(subkey, valueName));
    if (!v.isValid())
        return QString();
    // A value edited by hand with an unquoted comma reads back as a list; it was one text.
    if (v.typeId() == QMetaType::QStringList)
        return StripNull(v.toStringList().join(QLatin1Char(',')));
    return StripNull(v.toString());
}

bool RegSetString(const QString &subkey, const QString &valueName, const QString &value)
{
    RegistryBatch batch;
    batch.setString(subkey, valueName, value);
    return batch.commit();
}

bool RegDeleteValue(const QString &subkey, const QString &valueName)
{
    RegistryBatch batch;
    batch.deleteValue(subkey, valueName);
    return batch.commit();
}

void RegistryBatch::setString(const QString &subkey, const QString &valueName, const QString &value)
{
    m_changes.append({keyOf(subkey, valueName), value});
}

void RegistryBatch::deleteValue(const QString &subkey, const QString &valueName)
{
    m_changes.append({keyOf(subkey, valueName), std::nullopt});
}

void RemoveRegistryLeftovers()
{
#ifdef TW_SETTINGS_IN_A_FILE
    const QString store = storePath();
    if (QFileInfo::exists(store + QLatin1String(".lock"))) {
        // Taking the lock clears one whose program is gone; one held by a running writer stays.
        QLockFile lock(store + QLatin1String(".lock"));
        configureLock(lock);
        if (lock.tryLock(0))
            lock.unlock();
    }
    // Only folders of this user, named as ours and holding nothing but our scratch files; a minute
    // old, so that a write under way in another instance keeps its folder.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-60);
    const QDir temp(QDir::tempPath());
    for (const QFileInfo &info : temp.entryInfoList({kScratchPrefix + QStringLiteral("??????")},
                                                    QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (info.isSymLink() || info.ownerId() != ::geteuid() || info.lastModified() > old)
            continue;
        const QDir folder(info.filePath());
        const QStringList files = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        bool ours = true;
        for (const QString &name : files)
            ours = ours && kScratchFiles.contains(name) && QFileInfo(folder.filePath(name)).isFile()
                   && !QFileInfo(folder.filePath(name)).isSymLink();
        if (!ours)
            continue;
        for (const QString &name : files)
            QFile::remove(folder.filePath(name));
        temp.rmdir(info.fileName());
    }
#endif
}

bool RegistryBatch::commit(QString *errorString)
{
    auto apply = [this](QSettings &s) {
        for (const auto &[key, value] : std::as_const(m_changes)) {
            if (value)
                s.setValue(key, *value);
            else
                s.remove(key);
        }
    };
    auto fail = [&](const QString &reason) {
        if (errorString)
            *errorString = reason;
        return false;
    };
#ifdef TW_SETTINGS_IN_A_FILE
    QString why;
    // QSettings replaces its file without checking that the new content reached the disk. So it
    // only lays out the new store, in a scratch folder; the layout is read back and checked value
    // by value, and the program's own writer puts it in place in one replace.
    const QString storePath = tw::storePath();
    const QString folder = QFileInfo(storePath).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The settings folder cannot be made."));
    QLockFile lock(storePath + QLatin1String(".lock")); // the lock QSettings takes to write the store
    configureLock(lock);
    if (!lock.tryLock(10000))
        return fail(lock.error() == QLockFile::LockFailedError
                        ? QStringLiteral("The settings file is being written by another program.")
                        : lockFailure(folder));
    QTemporaryDir scratch(QDir::tempPath() + QLatin1Char('/') + kScratchPrefix + QStringLiteral("XXXXXX"));
    if (!scratch.isValid())
        return fail(scratch.errorString());
    const QString draft = scratch.filePath(QStringLiteral("draft.conf"));
    const QString check = scratch.filePath(QStringLiteral("check.conf"));
    const QFileInfo before(storePath);
    QByteArray bytes;
    if (before.exists() && !readScratch(storePath, &bytes, &why))
        return fail(why);
    if (!writeScratch(draft, bytes, &why))
        return fail(why);
    QMap<QString, QVariant> expected;
    {
        QSettings s(draft, QSettings::IniFormat); // the native format of Unix
        apply(s);
        s.sync();
        if (s.status() != QSettings::NoError)
            return fail(QStringLiteral("The settings could not be laid out for writing."));
        for (const QString &key : s.allKeys())
            expected.insert(key, s.value(key));
    }
    if (!readScratch(draft, &bytes, &why) || !writeScratch(check, bytes, &why))
        return fail(why);
    {
        const QSettings c(check, QSettings::IniFormat);
        bool whole = c.status() == QSettings::NoError && c.allKeys().size() == expected.size();
        for (auto it = expected.cbegin(); whole && it != expected.cend(); ++it)
            whole = c.value(it.key()) == it.value();
        if (!whole)
            return fail(QStringLiteral("The settings could not be laid out for writing."));
    }
    if (!SaveFileContents(storePath, {QByteArrayView(bytes)}, &why))
        return fail(why);
    markChanged(storePath, before);
    return true;
#else
    QSettings s(kOrganisation, kApplication);
    apply(s);
    s.sync();
    if (s.status() != QSettings::NoError)
        return fail(QStringLiteral("The settings could not be written."));
    return true;
#endif
}

} // namespace tw
