#include "fifo.h"

#include <QFile>

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tw::test {

Fifo::Fifo(const QString &path, int releaseAfterMs) : m_path(path)
{
    m_made = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (!m_made)
        return;
    m_watch = std::thread([this, releaseAfterMs] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(releaseAfterMs);
        while (!m_stop && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // From then on every reader is let go, for as long as the FIFO lasts.
        while (!m_stop) {
            if (releaseReaders())
                m_released = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

Fifo::~Fifo()
{
    m_stop = true;
    if (m_watch.joinable())
        m_watch.join();
    releaseReaders();
    if (m_made)
        QFile::remove(m_path);
}

bool Fifo::releaseReaders()
{
    // Succeeds only while a reader holds the FIFO open (or waits in open).
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

} // namespace tw::test
