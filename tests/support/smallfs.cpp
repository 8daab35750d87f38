/*
 * Mounts a tmpfs of the requested size over a temporary folder, so writes there can fill a real
 * disk. leaveFree pads the mount with one filler file until the asked-for space remains, and
 * release deletes that file. Failures to set up are kept as text in m_reason, and the destructor
 * unmounts only what was mounted.
 */
#include "smallfs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace tw::test {

namespace {
const QString kFiller = QStringLiteral(".filler");
}

SmallFileSystem::SmallFileSystem(qint64 sizeBytes)
{
    if (!m_dir.isValid()) {
        m_reason = QStringLiteral("no temporary folder to mount on");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(sizeBytes) + ",mode=0777";
    // mode=0777 sets the mount root's permissions, so writes into it are not limited to root.
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_reason = QStringLiteral("cannot mount a small tmpfs to make a full disk (needs root): ")
                   + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    // A detaching unmount still succeeds while files there are open. It runs before m_dir's
    // destructor removes the folder.
    if (m_mounted && ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH) != 0)
        qWarning("cannot unmount the test's tmpfs: %s", std::strerror(errno));
}

QString SmallFileSystem::filePath(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

qint64 SmallFileSystem::freeBytes() const
{
    struct statvfs st = {};
    if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &st) != 0)
        return -1;
    // Blocks free to unprivileged users times the fragment size.
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

bool SmallFileSystem::leaveFree(qint64 bytes)
{
    const qint64 free = freeBytes();
    if (free < bytes)
        return false;
    QFile filler(filePath(kFiller));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Example: with 65536 bytes free and 4096 asked, 61440 filler bytes are appended. The final
    // check asks for an exact match, so `bytes` must be whole blocks.
    const QByteArray block(int(free - bytes), 'f');
    const bool wrote = filler.write(block) == block.size() && filler.flush();
    filler.close();
    return wrote && freeBytes() == bytes;
}

void SmallFileSystem::release()
{
    QFile::remove(filePath(kFiller));
}

} // namespace tw::test
