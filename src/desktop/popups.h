#pragma once

#include <QApplication>

class QContextMenuEvent;

namespace tw {

// Whether a right-click's context-menu event should leave its popup to the button's release.
// Window systems that report the event at the press (X11) would otherwise open the popup under a
// button still held, where the press could still begin a right-button drag; from the keyboard,
// or where the event comes with the release, the popup opens at once.
bool PopupAwaitsRelease(const QContextMenuEvent *event);

// The application object of the windowed program. Qt closes every open popup when the program
// loses the keyboard focus; a window manager that gives the focus to the window under the pointer
// takes it away as soon as a popup opens under the pointer (the popup is no managed window), so
// every right-click popup closed again at once. While the pointer is over our open popup the
// keyboard still reaches it, and it stays open.
class WidgetApplication : public QApplication
{
public:
    WidgetApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace tw
