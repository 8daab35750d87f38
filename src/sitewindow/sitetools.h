#pragma once

#include "sitefindingsmodel.h"
#include "sitetools/linkcheck.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>

class QDockWidget;
class QMainWindow;
class QProgressDialog;
class QThread;
class QTreeView;

namespace tw {

// The window side of the site checks: runs a link check or a validation off the window's thread,
// with progress and Cancel, and shows the findings in one list docked at the window's foot, where
// a double-click asks for the page at that place.
class SiteTools : public QObject
{
    Q_OBJECT

public:
    explicit SiteTools(QMainWindow *window);
    ~SiteTools() override;

    QDockWidget *dock() const { return m_dock; }
    QTreeView *list() const { return m_list; }
    const SiteFindingsModel &findings() const { return m_model; }
    bool running() const { return m_thread != nullptr; }

    // Each replaces the list once it ends; `what` names what was checked in the list's title. A
    // run asked for while one is going is refused (false).
    bool checkLinks(const LinkCheck::Site &site, const QString &what);
    bool validate(const QStringList &pages, const QString &what);
    // The open page, as the editor holds it.
    bool validateText(const QString &file, const QString &text);
    void cancel();

signals:
    void openRequested(const QString &file, int line, int column);
    // A run ended (finished or cancelled) and the list shows its findings.
    void finished();

private:
    using Work = std::function<QList<SiteFinding>(const std::atomic_bool &cancel,
                                                  const std::function<void(int, int)> &progress)>;
    bool start(const QString &label, const QString &what, Work work);
    void done(const QString &what, const QList<SiteFinding> &findings, bool cancelled);

    QMainWindow *m_window;
    QDockWidget *m_dock;
    QTreeView *m_list;
    SiteFindingsModel m_model;
    QThread *m_thread = nullptr;
    QPointer<QProgressDialog> m_progress;
    std::atomic_bool m_cancel{false};
};

} // namespace tw
