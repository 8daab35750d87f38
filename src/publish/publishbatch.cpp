/*
 * Runs one upload batch over FtpSession: run() connects the main session, settles the remote
 * directory (offering once to create it), clears leftovers of interrupted uploads, then
 * sendFiles() hands out file indices from a shared atomic counter to the main session and to
 * helper threads that each own a session. Every file's result lands at its own index in Sending
 * under the report lock, and run() tallies them in job order only after all helpers are joined.
 * mayReplace() compares PublishMemory's record with what the server now holds before a file is
 * replaced, asking through confirmOverwrite one question at a time. cancel() reaches the main
 * session and every helper registered in m_extraSessions.
 */
#include "publishbatch.h"

#include "publishmemory.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <thread>

namespace tw {

PublishBatch::PublishBatch(QObject *parent)
    : QObject(parent)
{
    // Progress comes many times a second; a window needs a few updates per second.
    m_session.progress = [this, clock = std::make_shared<QElapsedTimer>()](qint64 sent, qint64 total) {
        // Drops an update that comes within 100 ms of the last one shown, unless it is the final
        // one (sent == total). Example: calls at 0, 40, 90 and 130 ms emit at 0 and 130; the first
        // call always emits because the clock is not yet valid.
        if (clock->isValid() && clock->elapsed() < 100 && sent < total)
            return;
        clock->start();
        emit fileProgress(sent, total);
    };
}

PublishBatch::~PublishBatch()
{
    // Cancels first so the thread's run() stops quickly; it uses this object and must end before
    // the object is destroyed.
    if (m_thread) {
        cancel();
        m_thread->wait();
        delete m_thread;
    }
}

QString PublishBatch::connectFailedText(const QString &host)
{
    return QStringLiteral("A Connection with ") + host + QStringLiteral(" could not be established.. ")
           + QLatin1Char('\n')
           + QStringLiteral("Make sure you are connected to the internet first of all and that the user info "
                            "you entered is correct..");
}

QString PublishBatch::missingDirectoryText(const QString &directory)
{
    return QStringLiteral("The Directory ") + directory
           + QStringLiteral(" was not found! Would you like to create it? If your html directory is something "
                            "other then 'public_html' then press no and change your Publisher Settings.");
}

QString PublishBatch::hostKeyQuestion(const QString &host, const QString &keyType, const QString &fingerprint)
{
    return QStringLiteral("The server ") + host + QStringLiteral(" is not known yet. Its host key is:\n\n") + keyType
           + QLatin1Char(' ') + fingerprint
           + QStringLiteral("\n\nTrust this key only if it is the one your server's administrator gave you. "
                            "Trust it and remember it for later uploads?");
}

QString PublishBatch::certificateQuestion(const QString &host, const QString &subject, const QString &fingerprint)
{
    return QStringLiteral("No trusted authority vouches for the certificate of ") + host
           + QStringLiteral(" (it may be the server's own). Its SHA-256 fingerprint is:\n\n") + fingerprint
           + QStringLiteral("\n\n") + subject
           + QStringLiteral("\n\nTrust this certificate only if it is the one your server's administrator gave you. "
                            "Trust it and remember it for later uploads?");
}

QString PublishBatch::changedOnServerText(const QString &name)
{
    return QStringLiteral("The page ") + name
           + QStringLiteral(" was changed on the server since it was last sent from here. Overwrite it with the "
                            "page from this computer?");
}

QString PublishBatch::summary(int selected) const
{
    // `selected` comes from the caller, so the count can be measured against what the user chose
    // rather than the job's list.
    QString text = QStringLiteral("%1 of %2 files were sent.").arg(m_sent).arg(selected);
    if (!m_failures.isEmpty()) {
        text += QStringLiteral("\n\nThese were not sent:");
        for (const Failure &f : m_failures)
            text += QStringLiteral("\n") + f.path + QStringLiteral(": ") + f.reason;
    }
    if (!m_changedOnServer.isEmpty()) {
        text += QStringLiteral("\n\nThese were changed on the server and left as they are there:");
        for (const QString &path : m_changedOnServer)
            text += QStringLiteral("\n") + path;
    }
    return text;
}

// Safe to call from any thread: the flag and the session cancel are atomic-based, and the helpers
// are reached under the sessions lock.
void PublishBatch::cancel()
{
    m_cancelled = true;
    m_session.cancel();
    // Helpers remove themselves from m_extraSessions under this same lock before their session is
    // destroyed, so no session is cancelled after it is gone.
    std::lock_guard lock(m_sessionsMutex);
    for (FtpSession *session : m_extraSessions)
        session->cancel();
}

void PublishBatch::say(const QString &text)
{
    // Several connections report at once; the lock keeps each statusChanged whole and in order.
    std::lock_guard lock(m_reportMutex);
    emit statusChanged(text);
}

bool PublishBatch::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void PublishBatch::wait()
{
    if (m_thread)
        m_thread->wait();
}

void PublishBatch::start(const PublishJob &job)
{
    // A second start while one runs is ignored; a finished earlier thread is deleted before its
    // replacement is made.
    if (isRunning())
        return;
    delete m_thread;
    // The job is captured by value, so the caller's copy may go away once start() returns.
    m_thread = QThread::create([this, job] { run(job); });
    m_thread->start();
}

// Emits for signal listeners and returns the same value to run()'s caller.
PublishBatch::Outcome PublishBatch::finish(Outcome outcome)
{
    emit finished(outcome);
    return outcome;
}

bool PublishBatch::mayReplace(FtpSession &session, const QString &memoryTarget, const QString &name)
{
    if (!m_memory)
        return true;
    // PublishMemory is shared by every connection, so each read and write of it is under the
    // report lock.
    PublishMemory::Remote recorded;
    {
        std::lock_guard lock(m_reportMutex);
        recorded = m_memory->remote(memoryTarget, name);
    }
    if (!recorded.known())
        return true; // not sent from here with the server's side recorded
    FtpSession::RemoteFile now;
    // A file the server cannot be asked about, or no longer has, is replaced without a question.
    if (!session.Stat(name, &now) || !now.exists)
        return true; // gone from the server: nothing there to lose
    // Neither size nor time reported: nothing can be compared, so the file is replaced and the
    // user is told once per run.
    if (now.size < 0 && now.time < 0) {
        std::lock_guard lock(m_reportMutex);
        if (!m_saidNoServerDates) {
            m_saidNoServerDates = true;
            emit statusChanged(QStringLiteral("The server does not tell sizes or dates: pages changed there cannot "
                                              "be noticed..."));
        }
        return true;
    }
    // Each field is compared only where both sides know it. Example: recorded size 1200 and time
    // unknown against a server file of 1250 bytes gives not the same, so the user is asked.
    const bool same = (recorded.size < 0 || now.size < 0 || recorded.size == now.size)
                      && (recorded.time < 0 || now.time < 0 || recorded.time == now.time);
    if (same)
        return true;
    // Questions from several connections come one at a time, and m_skipAllChanged is read and set
    // only under this lock.
    std::lock_guard lock(m_askMutex);
    if (m_skipAllChanged)
        return false;
    // With no callback the careful answer, Skip, is taken.
    const Overwrite answer = confirmOverwrite ? confirmOverwrite(name) : Overwrite::Skip;
    if (answer == Overwrite::SkipAll)
        m_skipAllChanged = true;
    return answer == Overwrite::Overwrite;
}

// What the connections of one batch share while they send.
struct PublishBatch::Sending
{
    // Refers to run()'s job, which lasts until every helper is joined.
    const PublishJob &job;
    QString memoryTarget;
    // Fetch-and-increment gives each index to exactly one connection.
    std::atomic<int> next{0};
    int done = 0; // under the report lock
    // Per file, in the job's order, so the record reads the same whatever connection sent what.
    enum class Result { Pending, Sent, Failed, Skipped, ChangedOnServer };
    std::vector<Result> results;
    std::vector<QString> reasons;
};

void PublishBatch::sendFiles(FtpSession &session, Sending &sending, const std::function<void(int taken)> &afterFile)
{
    const int total = int(sending.job.files.size());
    // Stores the file's result at its index and reports the running count, e.g. batchProgress(3,
    // 10) after the third file settled by any connection.
    auto settle = [&](int index, Sending::Result result, const QString &reason = QString()) {
        std::lock_guard lock(m_reportMutex);
        sending.results[size_t(index)] = result;
        sending.reasons[size_t(index)] = reason;
        emit batchProgress(++sending.done, total);
    };
    // Every connection runs this loop; it stops the first time the counter it takes is past the
    // last file.
    for (int index = sending.next++; index < total; index = sending.next++) {
        // Before each file but the first, afterFile learns how many files were taken; only the
        // main session passes one.
        if (afterFile && index > 0)
            afterFile(index);
        const QString local = sending.job.files.at(index);
        if (local.isEmpty()) {
            // A sub folder of the Publish folder: only files are sent.
            say(QStringLiteral("Skipping a folder entry: only files are uploaded..."));
            settle(index, Sending::Result::Skipped);
            continue;
        }
        const QString name = FtpSession::remoteNameOf(local);
        // Checked before each file, so after a cancel every remaining file is settled as failed
        // and the loop still ends normally.
        if (m_cancelled || session.cancelled()) {
            // After a cancel the files left fail one after another, and the batch ends as usual.
            say(QStringLiteral("Transfer Failed! Trying next file..."));
            settle(index, Sending::Result::Failed, QStringLiteral("Cancelled."));
            continue;
        }
        if (!mayReplace(session, sending.memoryTarget, name)) {
            say(name + QStringLiteral(" was changed on the server; left as it is there..."));
            settle(index, Sending::Result::ChangedOnServer);
            continue;
        }
        QString response;
        say(QStringLiteral("Uploading ") + name + QStringLiteral("...."));
        // Only the main session has a progress callback; (0, 0) marks the start of a new file.
        if (&session == &m_session)
            emit fileProgress(0, 0);
        if (!session.UploadFile(name, local, &response)) {
            say(QStringLiteral("Transfer Failed! Trying next file..."));
            settle(index, Sending::Result::Failed, session.errorText());
            continue;
        }
        // Records the local size and SHA-256 together with the server's size and time, which the
        // next run's mayReplace() compares against.
        if (m_memory) {
            const FtpSession::RemoteFile stored = session.lastUpload();
            std::lock_guard lock(m_reportMutex);
            m_memory->remember(sending.memoryTarget, name,
                               {QFileInfo(local).size(), session.lastDigest().toHex()}, {stored.size, stored.time});
        }
        if (session.sentDirectly())
            say(QStringLiteral("The server refused to rename the temporary file; ") + name
                + QStringLiteral(" was sent directly under its name..."));
        say(QStringLiteral("Transfer succeded..."));
        settle(index, Sending::Result::Sent);
    }
}

PublishBatch::Outcome PublishBatch::run(const PublishJob &job)
{
    // Per-run state is reset, so one object can run batch after batch.
    m_sent = m_skipped = 0;
    m_cancelled = false;
    m_saidNoServerDates = false;
    m_skipAllChanged = false;
    m_failures.clear();
    m_changedOnServer.clear();
    m_sentFiles.clear();
    m_connectError.clear();
    const QString host = job.server.host;
    QString response; // kept for the session's caller; never shown

    // Copied before Connect because the questions come during the login.
    m_session.confirmHostKey = confirmHostKey;
    m_session.confirmCertificate = confirmCertificate;
    emit statusChanged(QStringLiteral("Connecting to ") + host + QStringLiteral("..."));
    QElapsedTimer clock;
    clock.start();
    const bool connected = m_session.Connect(job.server, &response);
    // The login time becomes the cost of a fresh connection in moreConnections' estimate.
    const qint64 loginTime = clock.elapsed();
    if (!connected) {
        // Taken before CloseSession, which runs another operation and may change errorText.
        m_connectError = m_session.errorText();
        const bool cancelled = m_session.cancelled();
        m_session.CloseSession(&response);
        if (cancelled) {
            // Nothing went wrong: the user stopped it.
            emit statusChanged(QStringLiteral("Cancelled."));
            return finish(Cancelled);
        }
        emit statusChanged(QStringLiteral("Couldn't connect to ") + host + QStringLiteral("... "));
        QString message = connectFailedText(host);
        if (!m_connectError.isEmpty())
            message += QStringLiteral("\n\n") + m_connectError;
        emit connectFailed(message);
        return finish(ConnectFailed);
    }

    QString cur = m_session.CurrentDirectory();
    // Ensures the separator, e.g. "/home/u" and "public_html" make "/home/u/public_html".
    if (!cur.endsWith(QLatin1Char('/')))
        cur += QLatin1Char('/');
    emit statusChanged(QStringLiteral("Connected! Current directory is ") + cur);

    const QString target = cur + job.remoteDirectory;
    bool created = false;
    // A cancel also ends the loop; the batch then goes on and each file fails as cancelled.
    while (!m_session.ChangeDirectory(target, &response) && !m_session.cancelled()) {
        // Made once already and still missing: asking again would go round for ever.
        if (created) {
            m_connectError = m_session.errorText();
            emit statusChanged(m_connectError);
            m_session.CloseSession(&response);
            return finish(Declined);
        }
        emit statusChanged(QStringLiteral("Directory not found..."));
        if (!(confirmCreate && confirmCreate(missingDirectoryText(target)))) {
            emit statusChanged(QStringLiteral("Disconnecting..."));
            m_session.CloseSession(&response);
            emit statusChanged(QStringLiteral("Disconnected."));
            return finish(Declined);
        }
        emit statusChanged(QStringLiteral("Creating Directory..."));
        created = true;
        // After a successful create the loop tries ChangeDirectory again; a second miss ends at
        // the `created` check.
        if (!m_session.CreateDirectory(target, &response) && !m_session.cancelled()) {
            m_connectError = m_session.errorText();
            emit statusChanged(m_connectError);
            m_session.CloseSession(&response);
            return finish(Declined);
        }
    }

    emit statusChanged(QStringLiteral("Begining Batch Upload..."));
    // What an upload of ours that was cut off left in this folder goes first.
    const QStringList leftovers = m_session.RemoveLeftovers();
    if (!leftovers.isEmpty())
        emit statusChanged(QStringLiteral("Removed what an interrupted upload left: ") + leftovers.join(QStringLiteral(", ")));

    Sending sending{job, PublishMemory::target(job.server, job.remoteDirectory)};
    const int total = int(job.files.size());
    sending.results.assign(size_t(total), Sending::Result::Pending);
    sending.reasons.assign(size_t(total), QString());
    emit batchProgress(0, total);
    // More connections send files side by side. They log in once the first one has settled the
    // questions (host key, certificate, folder), and only when what is left would take longer than
    // logging in again (on a fast server a login costs more than a batch of small pages); one that
    // cannot log in leaves its share to the others. A connection still logging in when every file
    // is taken has nothing left to do: it is stopped rather than waited for.
    const QString directory = m_session.CurrentDirectory();
    std::vector<std::thread> helpers;
    // Between 1 and 8 and no more than the files: 12 asked for with 3 files gives 3; an empty job
    // gives 1.
    const int connections = qMin(qBound(1, job.connections, 8), qMax(total, 1));
    std::vector<FtpSession *> connecting;
    bool allTaken = false;
    auto startHelper = [&] {
        // Each helper registers its session for cancel() and in `connecting`, so the main thread
        // can stop a login no longer needed.
        helpers.emplace_back([this, &job, &sending, &connecting, &allTaken, directory] {
            FtpSession session;
            {
                std::lock_guard lock(m_sessionsMutex);
                m_extraSessions.push_back(&session);
                connecting.push_back(&session);
            }
            QString response;
            bool ready = !m_cancelled && session.Connect(job.server, &response)
                         && session.ChangeDirectory(directory, &response);
            {
                std::lock_guard lock(m_sessionsMutex);
                std::erase(connecting, &session);
                // Read under the lock that sets allTaken, so a helper that finishes logging in
                // after every file is taken skips straight to closing.
                ready = ready && !allTaken;
            }
            if (ready)
                sendFiles(session, sending);
            session.CloseSession(&response);
            std::lock_guard lock(m_sessionsMutex);
            std::erase(m_extraSessions, &session);
        });
    };
    clock.start();
    // Example: 4 files taken after 2000 ms of 20 gives 2000 * 16 / 4 = 8000 ms left; with a 1500
    // ms login, 8000 > 3000, so every remaining helper starts at once, and the size check stops
    // further starts.
    auto moreConnections = [&](int taken) {
        // A few files make the estimate: the first one carries the costs of a fresh connection.
        if (int(helpers.size()) + 1 >= connections || m_cancelled || taken < 4)
            return;
        const qint64 leftMs = clock.elapsed() * (total - taken) / taken;
        if (leftMs > 2 * loginTime)
            while (int(helpers.size()) + 1 < connections)
                startHelper();
    };
    // The main session sends too; when it returns no file is left to take.
    sendFiles(m_session, sending, moreConnections);
    {
        std::lock_guard lock(m_sessionsMutex);
        allTaken = true;
        for (FtpSession *session : connecting)
            session->cancel();
    }
    // Helpers write to `sending` and use run()'s locals, so they are joined before the results are
    // read.
    for (std::thread &helper : helpers)
        helper.join();

    for (int i = 0; i < total; ++i) {
        const QString &local = job.files.at(i);
        switch (sending.results[size_t(i)]) {
        case Sending::Result::Sent:
            ++m_sent;
            m_sentFiles << local;
            break;
        case Sending::Result::Skipped:
            ++m_skipped;
            break;
        case Sending::Result::ChangedOnServer:
            m_changedOnServer << local;
            break;
        case Sending::Result::Failed:
        // Pending is tallied as a failure alongside Failed, with whatever reason was stored.
        case Sending::Result::Pending:
            m_failures << Failure{local, sending.reasons[size_t(i)]};
            break;
        }
    }

    emit statusChanged(QStringLiteral("Batch upload complete! Quitting..."));
    m_session.CloseSession(&response);
    // Saved only when something was sent, since only then is there anything new to remember.
    if (m_memory && m_sent > 0)
        m_memory->save();
    return finish(Completed);
}

} // namespace tw
