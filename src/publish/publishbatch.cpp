#include "publishbatch.h"

#include "platform/prompts.h"
#include "publishmemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace tw {

PublishBatch::PublishBatch(QObject *parent)
    : QObject(parent)
{
    // Progress comes many times a second; a window needs a few updates per second.
    m_session.progress = [this, clock = std::make_shared<QElapsedTimer>()](qint64 sent, qint64 total) {
        if (clock->isValid() && clock->elapsed() < 100 && sent < total)
            return;
        clock->start();
        emit fileProgress(sent, total);
    };
}

PublishBatch::~PublishBatch()
{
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

void PublishBatch::cancel()
{
    m_session.cancel();
}

bool PublishBatch::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void PublishBatch::start(const PublishJob &job)
{
    if (isRunning())
        return;
    delete m_thread;
    m_thread = QThread::create([this, job] { run(job); });
    m_thread->start();
}

bool PublishBatch::askYes(const QString &text, int style, const QString &caption)
{
    auto ask = [&] { return Prompts::instance()->messageBox(text, style, caption) == Prompts::Yes; };
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return ask();
    bool yes = false;
    QMetaObject::invokeMethod(app, [&] { yes = ask(); }, Qt::BlockingQueuedConnection);
    return yes;
}

PublishBatch::Outcome PublishBatch::run(const PublishJob &job)
{
    m_sent = m_failed = m_skipped = 0;
    m_sentFiles.clear();
    m_connectError.clear();
    const QString host = job.server.host;
    QString response; // kept for the session's caller; never shown

    m_session.confirmHostKey = nullptr;
    if (askAboutHostKeys)
        m_session.confirmHostKey = [this](const QString &host, const QString &keyType, const QString &fingerprint) {
            if (confirmHostKey)
                return confirmHostKey(host, keyType, fingerprint);
            return askYes(hostKeyQuestion(host, keyType, fingerprint), Prompts::YesNo + Prompts::Exclamation,
                          hostKeyCaption());
        };
    emit statusChanged(QStringLiteral("Connecting to ") + host + QStringLiteral("..."));
    if (!m_session.Connect(job.server, &response)) {
        m_connectError = m_session.errorText();
        emit statusChanged(QStringLiteral("Couldn't connect to ") + host + QStringLiteral("... "));
        m_session.CloseSession(&response);
        QString message = connectFailedText(host);
        if (!m_connectError.isEmpty())
            message += QStringLiteral("\n\n") + m_connectError;
        emit connectFailed(message);
        emit finished(ConnectFailed);
        return ConnectFailed;
    }

    QString cur = m_session.CurrentDirectory();
    if (!cur.endsWith(QLatin1Char('/')))
        cur += QLatin1Char('/');
    emit statusChanged(QStringLiteral("Connected! Current directory is ") + cur);

    const QString target = cur + job.remoteDirectory;
    while (!m_session.ChangeDirectory(target, &response) && !m_session.cancelled()) {
        emit statusChanged(QStringLiteral("Directory not found..."));
        const QString question = missingDirectoryText(target);
        if (!(confirmCreate ? confirmCreate(question)
                            : askYes(question, Prompts::YesNo + Prompts::Critical, QStringLiteral("CWD Failed!")))) {
            emit statusChanged(QStringLiteral("Disconnecting..."));
            m_session.CloseSession(&response);
            emit statusChanged(QStringLiteral("Disconnected."));
            emit finished(Declined);
            return Declined;
        }
        emit statusChanged(QStringLiteral("Creating Directory..."));
        m_session.CreateDirectory(target, &response);
    }

    emit statusChanged(QStringLiteral("Begining Batch Upload..."));
    const QString memoryTarget = PublishMemory::target(job.server, job.remoteDirectory);
    const int total = int(job.files.size());
    int done = 0;
    emit batchProgress(done, total);
    for (const QString &local : job.files) {
        if (local.isEmpty()) {
            // A sub folder of the Publish folder: only files are sent.
            emit statusChanged(QStringLiteral("Skipping a folder entry: only files are uploaded..."));
            ++m_skipped;
            emit batchProgress(++done, total);
            continue;
        }
        QString name = local;
        name = name.mid(qMax(name.lastIndexOf(QLatin1Char('\\')), name.lastIndexOf(QLatin1Char('/'))) + 1);
        emit statusChanged(QStringLiteral("Uploading ") + name + QStringLiteral("...."));
        emit fileProgress(0, 0);
        // Taken before sending: a file changed during its transfer then counts as changed next time.
        PublishMemory::Fingerprint print;
        const bool printed = m_memory && PublishMemory::fingerprint(local, &print);
        if (m_session.UploadFile(name, local, FtpSession::transferFor(name), &response)) {
            if (printed)
                m_memory->remember(memoryTarget, name, print);
            if (m_session.sentDirectly())
                emit statusChanged(QStringLiteral("The server refused to rename the temporary file; ") + name
                                   + QStringLiteral(" was sent directly under its name..."));
            emit statusChanged(QStringLiteral("Transfer succeded..."));
            ++m_sent;
            m_sentFiles << local;
        } else {
            emit statusChanged(QStringLiteral("Transfer Failed! Trying next file..."));
            ++m_failed;
        }
        emit batchProgress(++done, total);
    }

    emit statusChanged(QStringLiteral("Batch upload complete! Quitting..."));
    m_session.CloseSession(&response);
    if (m_memory && m_sent > 0)
        m_memory->save();
    emit finished(Completed);
    return Completed;
}

} // namespace tw
