// The editor's main window on a real display, for the popup tests under a window manager. It
// prints, one per line, "target <control> <x> <y>" for each place to right-click (screen
// coordinates), "ready" once they are all known, and "shown <menu>" / "hidden <menu>" whenever one
// of our popups opens or closes. With "builder" as its argument it opens the Project Builder first,
// gives the places in its lists and, as "drag <x> <y> <x> <y>", where a right-button drag starts
// and ends.

#include "app/mainwindow.h"
#include "desktop/popups.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class MenuWatch : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QMenu *>(watched)
            && !watched->objectName().isEmpty())
            say((event->type() == QEvent::Show ? "shown " : "hidden ") + watched->objectName().toUtf8());
        return false;
    }
};

void target(const char *name, QWidget *viewport, const QPoint &at)
{
    const QPoint global = viewport->mapToGlobal(at);
    say(QByteArray("target ") + name + ' ' + QByteArray::number(global.x()) + ' ' + QByteArray::number(global.y()));
}

void itemTarget(QWidget *window, const char *name, int row)
{
    auto *view = window->findChild<QAbstractItemView *>(QLatin1String(name));
    if (!view || !view->model() || view->model()->rowCount(view->rootIndex()) <= row) {
        say(QByteArray("missing ") + name);
        return;
    }
    target(name, view->viewport(), view->visualRect(view->model()->index(row, 0, view->rootIndex())).center());
}

} // namespace

int main(int argc, char **argv)
{
    tw::WidgetApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tagwright"));
    tw::AppPaths::init();
    const bool builder = app.arguments().contains(QStringLiteral("builder"));
    MenuWatch watch;
    app.installEventFilter(&watch);

    tw::MainWindow window;
    window.startUp(QString());
    window.show();
    window.layoutParts();

    // Places are given once the window manager has placed the window.
    QTimer::singleShot(1500, &window, [&] {
        if (!builder) {
            target("Rich", window.rich()->viewport(), window.rich()->viewport()->rect().center());
            itemTarget(&window, "project", 0);
            say("ready");
            return;
        }
        auto *poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, &window, [poll] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            poll->stop();
            QTimer::singleShot(1500, dialog, [dialog] {
                itemTarget(dialog, "project", 0);
                itemTarget(dialog, "pView", 0);
                itemTarget(dialog, "PC", 0);
                // A right-button drag from the folder's first entry onto the first folder's first
                // sub folder.
                auto *tree = dialog->findChild<QAbstractItemView *>(QStringLiteral("project"));
                auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("pView"));
                const QModelIndex from = list->model()->index(0, 0, list->rootIndex());
                const QModelIndex onto = tree->model()->index(0, 0, tree->model()->index(0, 0));
                if (from.isValid() && onto.isValid()) {
                    const QPoint a = list->viewport()->mapToGlobal(list->visualRect(from).center());
                    const QPoint b = tree->viewport()->mapToGlobal(tree->visualRect(onto).center());
                    say("drag " + QByteArray::number(a.x()) + ' ' + QByteArray::number(a.y()) + ' '
                        + QByteArray::number(b.x()) + ' ' + QByteArray::number(b.y()));
                }
                say("ready");
            });
        });
        poll->start(50);
        window.findChild<QAction *>(QStringLiteral("mnuBuilder"))->trigger();
    });
    return app.exec();
}
