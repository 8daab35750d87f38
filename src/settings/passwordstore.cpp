#include "passwordstore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace tw {

namespace {
const QString kService = QStringLiteral("Tagwright");

// Runs a keychain job to its end or to the timeout. On success the caller reads the job and
// deletes it; a job that timed out is left to delete itself whenever it finishes, because its
// backend may still call back into it.
bool runJob(QKeychain::Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never a readable copy in a settings file
    bool finished = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(PasswordStore::kTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        job->setAutoDelete(true);
    return finished;
}

PasswordStore::Result resultOf(const QKeychain::Job *job)
{
    switch (job->error()) {
    case QKeychain::NoError: return PasswordStore::Result::Ok;
    case QKeychain::EntryNotFound: return PasswordStore::Result::NotFound;
    default: return PasswordStore::Result::Unavailable;
    }
}
} // namespace

QString PasswordStore::account(const QString &user, const QString &host)
{
    return user + QLatin1Char('@') + host;
}

PasswordStore::Result PasswordStore::read(const QString &account, QString *password)
{
    password->clear();
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(account);
    if (!runJob(job))
        return Result::Unavailable;
    const Result r = resultOf(job);
    if (r == Result::Ok)
        *password = job->textData();
    job->deleteLater();
    return r;
}

PasswordStore::Result PasswordStore::write(const QString &account, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(account);
    job->setTextData(password);
    if (!runJob(job))
        return Result::Unavailable;
    const Result r = resultOf(job) == Result::Ok ? Result::Ok : Result::Unavailable;
    job->deleteLater();
    return r;
}

PasswordStore::Result PasswordStore::remove(const QString &account)
{
    auto *job = new QKeychain::DeletePasswordJob(kService);
    job->setKey(account);
    if (!runJob(job))
        return Result::Unavailable;
    const Result r = resultOf(job) == Result::Unavailable ? Result::Unavailable : Result::Ok;
    job->deleteLater();
    return r;
}

} // namespace tw
