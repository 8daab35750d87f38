/*
 * Hands out a file's bytes in order through read() while taking their SHA-256. start() resets the
 * digest and, for a limit of kAheadFrom or more, runs readAhead on a thread of its own. That
 * thread takes block indices from m_free, fills and digests the blocks, and queues them in
 * m_ready. read() copies from the front ready block and returns it to m_free once drained. Below
 * that size, read() reads and digests on the caller's thread. m_mutex and m_changed guard the
 * queues and flags, and stop() joins the thread before the file or the digest is used again;
 * digest() calls stop() first.
 */
#include "digestingreader.h"

#include <QFile>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace tw {

namespace {

// As large as the pieces the upload asks for, and enough of them that the thread keeps ahead.
constexpr qint64 kBlockSize = 512 * 1024;
// Four blocks of 512 KiB each, so the thread runs at most 2 MiB ahead of what read() has handed
// out.
constexpr int kBlocks = 4;

} // namespace

DigestingReader::DigestingReader()
    : m_context(EVP_MD_CTX_new())
{
}

DigestingReader::~DigestingReader()
{
    stop();
    EVP_MD_CTX_free(m_context);
}

void DigestingReader::start(QFile *file, qint64 limit)
{
    stop();
    m_file = file;
    // A negative limit counts as 0, so nothing is handed out.
    m_limit = qMax<qint64>(limit, 0);
    m_handedOut = m_digested = 0;
    EVP_DigestInit_ex(m_context, EVP_sha256(), nullptr);
    // For example, a 3 MiB limit stays below the 4 MiB threshold and is read only as asked.
    m_ahead = m_limit >= kAheadFrom;
    if (!m_ahead)
        return;
    m_blocks.resize(kBlocks); // kept from file to file
    m_free.clear();
    m_ready.clear();
    for (int i = 0; i < kBlocks; ++i)
        m_free.push_back(i);
    m_offset = 0;
    m_stopping = m_ended = m_failed = false;
    m_thread = std::thread([this] { readAhead(); });
}

void DigestingReader::readAhead()
{
    qint64 left = m_limit;
    for (;;) {
        int index;
        {
            std::unique_lock lock(m_mutex);
            // Sleeps while every block is queued and waits for read() to drain one, unless stop()
            // asks it to end.
            m_changed.wait(lock, [this] { return m_stopping || !m_free.empty(); });
            if (m_stopping)
                return;
            index = m_free.front();
            m_free.pop_front();
        }
        // Only this thread touches a block between taking it from the free ones and queueing it.
        Block &block = m_blocks[size_t(index)];
        if (block.bytes.isEmpty())
            block.bytes.resize(kBlockSize);
        // Once `left` reaches 0 the file is not read, so n is 0 and the thread ends as at end of
        // file, never past the limit.
        const qint64 n = left > 0 ? m_file->read(block.bytes.data(), qMin(left, kBlockSize)) : 0;
        if (n > 0) {
            EVP_DigestUpdate(m_context, block.bytes.constData(), size_t(n));
            m_digested += n;
            left -= n;
        }
        std::lock_guard lock(m_mutex);
        // n of 0 marks the end; a negative n is a read error, which read() returns as -1 once the
        // ready blocks are gone.
        if (n <= 0) {
            m_failed = n < 0;
            m_ended = true;
            m_free.push_back(index);
            m_changed.notify_all();
            return;
        }
        block.size = n;
        m_ready.push_back(index);
        m_changed.notify_all();
    }
}

qint64 DigestingReader::read(char *into, qint64 max)
{
    if (!m_file || max <= 0)
        return 0;
    if (!m_ahead) {
        const qint64 n = m_file->read(into, qMin(max, m_limit - m_handedOut));
        if (n > 0) {
            EVP_DigestUpdate(m_context, into, size_t(n));
            m_digested += n;
            m_handedOut += n;
        }
        return n;
    }
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended || m_stopping; });
    // Nothing is ready only after the end or a stop.
    if (m_ready.empty())
        return m_failed ? -1 : 0;
    const int index = m_ready.front();
    const Block &block = m_blocks[size_t(index)];
    const qint64 n = qMin(max, block.size - m_offset);
    std::memcpy(into, block.bytes.constData() + m_offset, size_t(n));
    m_offset += n;
    m_handedOut += n;
    // A drained block goes back to the free ones, and the thread waiting for one is woken.
    if (m_offset == block.size) {
        m_offset = 0;
        m_ready.pop_front();
        m_free.push_back(index);
        m_changed.notify_all();
    }
    return n;
}

void DigestingReader::stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

QByteArray DigestingReader::digest()
{
    stop();
    // For example, if read() stopped at 1 MiB while the thread had digested 2 MiB, the sum would
    // cover bytes never sent.
    if (m_digested != m_handedOut)
        return {};
    unsigned char sum[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_context, sum, &length);
    return QByteArray(reinterpret_cast<const char *>(sum), int(length));
}

} // namespace tw
