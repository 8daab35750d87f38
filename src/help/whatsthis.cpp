/*
 * Fills in the What's-This texts of a window's controls and actions from the manual, keyed by the
 * window's and the control's object names. WhatsThisForWindows watches every event of the
 * application and does this for each top-level window or dialog as it is shown.
 */
#include "whatsthis.h"

#include "helpmanual.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tw {

void applyWhatsThis(QWidget *window)
{
    if (!window || window->objectName().isEmpty())
        return;
    const QString name = window->objectName();
    // The lambda is generic and serves QWidget and QAction alike. An unnamed control gives an
    // empty lookup and is left as it is.
    auto apply = [&name](auto *object) {
        if (!object->whatsThis().isEmpty())
            return;
        const QString text = HelpManual::whatsThis(name, object->objectName());
        if (!text.isEmpty())
            object->setWhatsThis(text);
    };
    apply(window);
    for (QWidget *child : window->findChildren<QWidget *>())
        apply(child);
    // Tool buttons take their text from their action.
    for (QAction *action : window->findChildren<QAction *>())
        apply(action);
}

WhatsThisForWindows::WhatsThisForWindows(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

WhatsThisForWindows::~WhatsThisForWindows()
{
    // The application may already be gone when this object is destroyed; there is then no filter
    // to remove.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool WhatsThisForWindows::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const Qt::WindowType type = widget->windowType();
        if (type == Qt::Window || type == Qt::Dialog) // not menus, tool tips and other popups
            applyWhatsThis(widget);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tw
