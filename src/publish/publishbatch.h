#pragma once

#include "ftpsession.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace tw {

// What one press of "Publish" sends, and where.
struct PublishJob
{
    FtpServer server;
    QString remoteDirectory; // relative to the login directory
    QStringList files; // local paths in list order; an empty path is a folder entry
    int connections = 1; // files sent at once, each over a connection of its own (1 to 8)
};

class PublishMemory;

// Sends a batch of files: connect, change to (or offer to create) the remote directory, send each
// file, close. Each step is reported by signals; run() works on the calling thread, start() on a
// thread of its own so a window stays responsive. cancel() may come from any thread. The batch
// asks nobody anything itself: its questions go to the callbacks below, on the batch's thread, and
// a question without a callback is answered with the careful choice.
class PublishBatch : public QObject
{
    Q_OBJECT

public:
    // Cancelled: stopped before the files were reached; a cancel while they are sent fails the
    // files left, and the batch completes as usual.
    enum Outcome { ConnectFailed, Declined, Completed, Cancelled };
    enum class Overwrite { Overwrite, Skip, SkipAll };

    explicit PublishBatch(QObject *parent = nullptr);
    ~PublishBatch() override;

    Outcome run(const PublishJob &job);
    void start(const PublishJob &job);
    bool isRunning() const;
    // Blocks until a batch started with start() has ended.
    void wait();
    void cancel();
    // Files sent successfully are remembered there (and it is saved) at the end of each run. The
    // memory must outlive the batch and is not touched by anyone else while a run lasts.
    void setMemory(PublishMemory *memory) { m_memory = memory; }

    // The remote directory is missing; true creates it. Unset: not created.
    std::function<bool(const QString &text)> confirmCreate;
    // An SFTP server's host key is not known yet; true trusts and remembers it. Unset: refused.
    std::function<bool(const QString &host, const QString &keyType, const QString &fingerprint)> confirmHostKey;
    // An FTPS server's certificate is vouched for by nobody; true trusts and remembers it. Unset: refused.
    std::function<bool(const QString &host, const QString &subject, const QString &fingerprint)> confirmCertificate;
    // A page sent last time was changed on the server since. Unset: skipped.
    std::function<Overwrite(const QString &name)> confirmOverwrite;

    struct Failure {
        QString path;
        QString reason;
    };

    // After a run: files sent, files that failed (with the reason), folder entries skipped, files
    // left alone because they were changed on the server, and the paths sent.
    int sentCount() const { return m_sent; }
    int failedCount() const { return int(m_failures.size()); }
    int skippedCount() const { return m_skipped; }
    QList<Failure> failures() const { return m_failures; }
    QStringList changedOnServer() const { return m_changedOnServer; }
    QStringList sentFiles() const { return m_sentFiles; }
    // After ConnectFailed or a directory that could not be made: the session's reason, in words.
    QString connectError() const { return m_connectError; }
    // A summary of a batch that did not send everything, for the user.
    QString summary(int selected) const;

    static QString connectFailedText(const QString &host);
    static QString missingDirectoryText(const QString &directory);
    static QString hostKeyQuestion(const QString &host, const QString &keyType, const QString &fingerprint);
    static QString hostKeyCaption() { return QStringLiteral("Unknown Host Key"); }
    static QString certificateQuestion(const QString &host, const QString &subject, const QString &fingerprint);
    static QString certificateCaption() { return QStringLiteral("Unknown Certificate"); }
    static QString changedOnServerText(const QString &name);

signals:
    void statusChanged(const QString &text);
    void fileProgress(qint64 sent, qint64 total);
    void batchProgress(int done, int total);
    // The connection failed; `message` is the text to show the user.
    void connectFailed(const QString &message);
    void finished(int outcome);

private:
    struct Sending;
    Outcome finish(Outcome outcome);
    void say(const QString &text);
    // Sends files of the job, taking each next one not yet taken, until none is left.
    // `afterFile` is told how many files were taken before the next one.
    void sendFiles(FtpSession &session, Sending &sending, const std::function<void(int taken)> &afterFile = {});
    // Whether the remote file may be replaced: not sent by us, unchanged since, or the user says so.
    bool mayReplace(FtpSession &session, const QString &memoryTarget, const QString &name);

    FtpSession m_session;
    std::mutex m_sessionsMutex;
    std::vector<FtpSession *> m_extraSessions; // the connections beside m_session, while they send
    std::atomic<bool> m_cancelled{false};
    std::mutex m_reportMutex; // one report at a time, in order, whichever connection makes it
    std::mutex m_askMutex; // one question at a time
    bool m_skipAllChanged = false;
    PublishMemory *m_memory = nullptr;
    QThread *m_thread = nullptr;
    int m_sent = 0;
    int m_skipped = 0;
    bool m_saidNoServerDates = false;
    QList<Failure> m_failures;
    QStringList m_changedOnServer;
    QStringList m_sentFiles;
    QString m_connectError;
};

} // namespace tw
