/*
 * Runs each directory listing on its own QThread and hands the result back to the lister's thread
 * through a queued call. A request number, raised by every cancel, tags each result, so only the
 * answer to the latest start is emitted. A shared block holding a mutex and a receiver pointer
 * lets a thread that outlives the lister see that the lister is gone. Finished threads are deleted
 * by reap, which runs at each start and on each delivered result.
 */
#include "directorylister.h"

#include <QMutex>
#include <QThread>

namespace tw {

// What a listing thread reaches the lister through; cleared when the lister goes.
struct DirectoryLister::Shared
{
    QMutex mutex;
    DirectoryLister *receiver = nullptr;
};

DirectoryLister::DirectoryLister(QObject *parent) : QObject(parent), m_shared(std::make_shared<Shared>())
{
    // Registers Listing as a metatype so it can be carried by queued signal connections.
    qRegisterMetaType<BuilderFiles::Listing>();
    m_shared->receiver = this;
}

DirectoryLister::~DirectoryLister()
{
    {
        // A thread holds this mutex while it posts its result, so once the receiver is cleared
        // here, no thread can post to this lister any more.
        QMutexLocker lock(&m_shared->mutex);
        m_shared->receiver = nullptr;
    }
    for (Job &j : m_jobs) {
        j.cancel->store(true);
        // Each thread gets up to one second. A thread still running after that deletes itself when
        // it finishes.
        if (j.thread->wait(1000)) {
            delete j.thread;
        } else {
            QThread *t = j.thread;
            QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
            if (t->isFinished()) // it may have ended in between
                t->deleteLater();
        }
    }
}

void DirectoryLister::reap()
{
    // The walk goes backwards so that removeAt does not shift entries that have not been checked
    // yet.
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
    // cancel raises m_request before it is read, so every start gets a fresh number. For example,
    // the first start moves it from 0 to 1 and returns 1.
    cancel();
    reap();
    const int request = m_request;
    // The thread and m_jobs share this flag, so cancel can reach a listing that is still running,
    // and ListDirectory is also given it.
    auto flag = std::make_shared<std::atomic_bool>(false);
    std::shared_ptr<Shared> shared = m_shared;
    QThread *thread = QThread::create([shared, request, path, filter, flag] {
        BuilderFiles::Listing listing = BuilderFiles::ListDirectory(path, filter, flag.get());
        // A cancelled listing is dropped before the mutex is taken.
        if (flag->load())
            return;
        QMutexLocker lock(&shared->mutex);
        DirectoryLister *lister = shared->receiver;
        if (!lister)
            return;
        // Delivered on the lister's own thread; dropped with the lister if it goes first.
        QMetaObject::invokeMethod(
            lister,
            [lister, request, listing = std::move(listing)] {
                // A different number means a later start or cancel superseded this result while it
                // waited in the queue.
                if (request != lister->m_request)
                    return;
                lister->m_busy = false;
                lister->reap();
                emit lister->finished(request, listing);
            },
            Qt::QueuedConnection);
    });
    m_jobs.append({thread, flag});
    m_busy = true;
    thread->start();
    return request;
}

} // namespace tw
