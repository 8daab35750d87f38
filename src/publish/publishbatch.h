#pragma once

#include "ftpsession.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace tw {

// What one press of "Publish" sends, and where.
struct PublishJob
{
    FtpServer server;
    QString remoteDirectory; // relative to the login directory
    QStringList files; // local paths in list order; an empty path is a folder entry
};

class PublishMemory;

// Sends a batch of files: connect, change to (or offer to create) the remote directory, send each
// file, close. Each step is reported by signals; run() works on the calling thread, start() on a
// thread of its own so a window stays responsive. cancel() may come from any thread.
class PublishBatch : public QObject
{
    Q_OBJECT

public:
    enum Outcome { ConnectFailed, Declined, Completed };

    explicit PublishBatch(QObject *parent = nullptr);
    ~PublishBatch() override;

    Outcome run(const PublishJob &job);
    void start(const PublishJob &job);
    bool isRunning() const;
    void cancel();
    // Files sent successfully are remembered there (and it is saved) at the end of each run. The
    // memory must outlive the batch and is not touched by anyone else while a run lasts.
    void setMemory(PublishMemory *memory) { m_memory = memory; }

    // Asked when the remote directory is missing, with the question's text; true creates it.
    // Unset: the "CWD Failed!" question through Prompts, on the application's thread.
    std::function<bool(const QString &text)> confirmCreate;
    // Asked when an SFTP server's host key is not known yet; true trusts and remembers it.
    // Unset: the question through Prompts, on the application's thread.
    std::function<bool(const QString &host, const QString &keyType, const QString &fingerprint)> confirmHostKey;
    // False where nobody can answer: an unknown host key is then refused without a question.
    bool askAboutHostKeys = true;

    // After a run: files sent, files that failed, folder entries skipped, and the paths sent.
    int sentCount() const { return m_sent; }
    int failedCount() const { return m_failed; }
    int skippedCount() const { return m_skipped; }
    QStringList sentFiles() const { return m_sentFiles; }
    // After ConnectFailed: the session's reason, in words.
    QString connectError() const { return m_connectError; }

    static QString connectFailedText(const QString &host);
    static QString missingDirectoryText(const QString &directory);
    static QString hostKeyQuestion(const QString &host, const QString &keyType, const QString &fingerprint);
    static QString hostKeyCaption() { return QStringLiteral("Unknown Host Key"); }

signals:
    void statusChanged(const QString &text);
    void fileProgress(qint64 sent, qint64 total);
    void batchProgress(int done, int total);
    // The connection failed; `message` is the text to show the user.
    void connectFailed(const QString &message);
    void finished(int outcome);

private:
    // A question through Prompts, asked on the application's thread.
    static bool askYes(const QString &text, int style, const QString &caption);

    FtpSession m_session;
    PublishMemory *m_memory = nullptr;
    QThread *m_thread = nullptr;
    int m_sent = 0;
    int m_failed = 0;
    int m_skipped = 0;
    QStringList m_sentFiles;
    QString m_connectError;
};

} // namespace tw
