#pragma once

#include "builderfiles.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace tw {

// Lists directories away from the window's thread, so a large or slow directory never stops the
// window; a listing asked for later makes an earlier one stale (it is cancelled and its result
// dropped).
class DirectoryLister : public QObject
{
    Q_OBJECT

public:
    explicit DirectoryLister(QObject *parent = nullptr);
    // Cancels the listings still running and waits a moment for them; one stuck in the system
    // (a mount that stopped answering) is left to end on its own and its result dropped.
    ~DirectoryLister() override;

    // Starts listing; answers the number `finished` will carry.
    int start(const QString &path, const BuilderFiles::FileFilter &filter);
    // Drops the listing under way, if any.
    void cancel();
    bool busy() const { return m_busy; }

signals:
    void finished(int request, const tw::BuilderFiles::Listing &listing);

private:
    struct Job
    {
        QThread *thread = nullptr;
        std::shared_ptr<std::atomic_bool> cancel;
    };
    void reap();
    struct Shared;

    std::shared_ptr<Shared> m_shared;
    QList<Job> m_jobs;
    int m_request = 0;
    bool m_busy = false;
};

} // namespace tw
