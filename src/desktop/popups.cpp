/*
 * Keeps right-click popups usable. PopupAwaitsRelease reports whether the right button is still
 * held down when a menu is raised by the mouse. WidgetApplication::notify drops a spontaneous
 * application deactivation while the pointer is over the visible active popup.
 */
#include "popups.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QWidget>

namespace tw {

bool PopupAwaitsRelease(const QContextMenuEvent *event)
{
    return event->reason() == QContextMenuEvent::Mouse && (QGuiApplication::mouseButtons() & Qt::RightButton);
}

WidgetApplication::WidgetApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool WidgetApplication::notify(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::ApplicationDeactivate && event->spontaneous()) {
        const QWidget *popup = QApplication::activePopupWidget();
        if (popup && popup->isVisible() && popup->frameGeometry().contains(QCursor::pos()))
            return true;
    }
    return QApplication::notify(receiver, event);
}

} // namespace tw
