#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class QFile;
typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace tw {

// Hands out a file's bytes in order and takes the SHA-256 of exactly the bytes it handed out. A
// large file is read, and digested, ahead on a thread of its own, so that where a second core is
// free the digest costs the sending no time; a small one is read and digested as it is asked for,
// where a thread would cost more than it saves.
class DigestingReader
{
public:
    // From this size on, a file is read ahead.
    static constexpr qint64 kAheadFrom = 4 * 1024 * 1024;

    DigestingReader();
    ~DigestingReader();
    DigestingReader(const DigestingReader &) = delete;
    DigestingReader &operator=(const DigestingReader &) = delete;

    // Starts reading `file` from its current position; at most `limit` bytes are handed out, so
    // a file that grows meanwhile is sent as long as it was. Stops what a previous start began.
    void start(QFile *file, qint64 limit);
    // Up to `max` bytes into `into`: their number, 0 at the end, -1 when the file cannot be read.
    qint64 read(char *into, qint64 max);
    // Stops reading; the file is free for other use once this returns.
    void stop();
    // The SHA-256 of the bytes handed out since start (stops first). Empty when the reading went
    // further than what was handed out, which happens only when the reader is stopped early.
    QByteArray digest();

private:
    struct Block {
        QByteArray bytes;
        qint64 size = 0;
    };
    void readAhead();

    QFile *m_file = nullptr;
    EVP_MD_CTX *m_context = nullptr;
    qint64 m_limit = 0;
    qint64 m_handedOut = 0;
    qint64 m_digested = 0;

    // Reading ahead: the thread fills blocks taken from `m_free` and queues them in `m_ready`.
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Block> m_blocks;
    std::deque<int> m_free;
    std::deque<int> m_ready;
    qint64 m_offset = 0; // into the first ready block
    bool m_ahead = false;
    bool m_stopping = false;
    bool m_ended = false; // the thread read its last block
    bool m_failed = false;
};

} // namespace tw
