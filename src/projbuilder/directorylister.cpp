#include "directorylister.h"

#include <QPointer>
#include <QThread>

namespace tw {

DirectoryLister::DirectoryLister(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<BuilderFiles::Listing>();
}

DirectoryLister::~DirectoryLister()
{
    for (Job &j : m_jobs) {
        j.cancel->store(true);
        j.thread->wait();
        delete j.thread;
    }
}

void DirectoryLister::reap()
{
    for (qsizetype i = m_jobs.size() - 1; i >= 0; --i) {
        if (m_jobs.at(i).thread->isFinished()) {
            m_jobs.at(i).thread->wait();
            delete m_jobs.at(i).thread;
            m_jobs.removeAt(i);
        }
    }
}

void DirectoryLister::cancel()
{
    for (Job &j : m_jobs)
        j.cancel->store(true);
    ++m_request; // whatever is still on its way is stale now
    m_busy = false;
}

int DirectoryLister::start(const QString &path, const BuilderFiles::FileFilter &filter)
{
    cancel();
    reap();
    const int request = m_request;
    auto flag = std::make_shared<std::atomic_bool>(false);
    QThread *thread = QThread::create([this, request, path, filter, flag] {
        BuilderFiles::Listing listing = BuilderFiles::ListDirectory(path, filter, flag.get());
        if (flag->load())
            return;
        // Delivered on the lister's own thread; this object outlives the job (it waits for it).
        QMetaObject::invokeMethod(
            this,
            [this, request, listing = std::move(listing)] {
                if (request != m_request)
                    return;
                m_busy = false;
                reap();
                emit finished(request, listing);
            },
            Qt::QueuedConnection);
    });
    m_jobs.append({thread, flag});
    m_busy = true;
    thread->start();
    return request;
}

} // namespace tw
