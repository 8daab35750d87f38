#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace tw::test {

// A real FIFO made with mkfifo. Whatever opens it for reading would wait for a writer: from
// `releaseAfterMs` on, and when the FIFO goes, a writer comes and goes at once, so a fault shows as
// a failed check rather than a test that never ends. `released()` says whether it had to.
class Fifo
{
public:
    explicit Fifo(const QString &path, int releaseAfterMs = 5000);
    ~Fifo();
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;

    bool isMade() const { return m_made; }
    bool released() const { return m_released; }

private:
    bool releaseReaders();

    QString m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_released{false};
    std::thread m_watch;
};

} // namespace tw::test
