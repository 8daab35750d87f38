#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tw::test {

// A tmpfs of its own, to give a test a real full disk. Mounting needs root; where it fails,
// `reason()` says why and the test skips.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(qint64 sizeBytes = 64 * 1024);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const;

    qint64 freeBytes() const;
    // Fills the file system with a filler file until exactly `bytes` (whole blocks) stay free.
    bool leaveFree(qint64 bytes);
    // Removes the filler again.
    void release();

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_reason;
};

} // namespace tw::test
