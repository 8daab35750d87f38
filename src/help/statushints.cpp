#include "statushints.h"

#include "menuhints.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

namespace tw {

StatusHints::StatusHints(QObject *parent) : QObject(parent) {}

void StatusHints::attachAll(QWidget *window)
{
    if (!window)
        return;
    // A main window's menu bar is one of its children like any other.
    for (QMenuBar *bar : window->findChildren<QMenuBar *>())
        attach(bar);
    for (QMenu *menu : window->findChildren<QMenu *>())
        attach(menu);
}

void StatusHints::attach(QMenu *menu)
{
    if (!menu)
        return;
    // Unique connections make a second attach harmless (menus shared by several popups).
    connect(menu, &QMenu::hovered, this, &StatusHints::onItemHovered, Qt::UniqueConnection);
    connect(menu, &QMenu::aboutToHide, this, &StatusHints::onMenuClosed, Qt::UniqueConnection);
    menu->removeEventFilter(this);
    menu->installEventFilter(this);
}

void StatusHints::attach(QMenuBar *bar)
{
    if (!bar)
        return;
    connect(bar, &QMenuBar::hovered, this, &StatusHints::onTitleHovered, Qt::UniqueConnection);
}

bool StatusHints::eventFilter(QObject *watched, QEvent *event)
{
    // A greyed item is not highlighted by every style, yet what it would do is worth saying when
    // the pointer rests on it.
    if (event->type() == QEvent::MouseMove) {
        auto *menu = static_cast<QMenu *>(watched);
        QAction *item = menu->actionAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (item && !item->isEnabled() && !item->isSeparator() && item != m_greyed) {
            m_greyed = item;
            onItemHovered(item);
        } else if (!item || item->isSeparator() || item->isEnabled()) {
            if (m_greyed && (!item || item->isSeparator()))
                emit hintChanged(QString()); // off the greyed item, onto nothing
            m_greyed = nullptr;
        }
    }
    return QObject::eventFilter(watched, event);
}

void StatusHints::onItemHovered(QAction *item)
{
    emit highlighted();
    emit hintChanged(item ? MenuHints::hint(item->text()) : QString());
}

void StatusHints::onTitleHovered(QAction *item)
{
    // The bar also repeats the highlights of the menus it opened; those are the menus' own.
    auto *bar = qobject_cast<QMenuBar *>(sender());
    if (bar && item && !bar->actions().contains(item))
        return;
    emit highlighted();
    emit hintChanged(QString());
}

void StatusHints::onMenuClosed()
{
    // A submenu closes while its parent stays open (and perhaps another item of it is highlighted
    // already): once the closing is done, the menu still open, if any, says what is highlighted.
    QTimer::singleShot(0, this, [this] {
        if (auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            if (QAction *item = open->activeAction()) {
                emit hintChanged(MenuHints::hint(item->text()));
                return;
            }
        }
        emit hintChanged(QString());
    });
}

} // namespace tw
