#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace tw {

// Follows the highlighted item of a window's menus and says which hint belongs on the status bar.
// Menus are attached once; attaching one again changes nothing, so a window may attach all of its
// menus again after it made new ones.
class StatusHints : public QObject
{
    Q_OBJECT

public:
    explicit StatusHints(QObject *parent = nullptr);

    // Attaches the menu bar of `window` (when it is a main window) and every menu below it.
    void attachAll(QWidget *window);
    void attach(QMenu *menu);
    void attach(QMenuBar *bar);

signals:
    // Any highlight in an attached menu or menu bar, before its hint is known.
    void highlighted();
    // The text for the status bar: the item's hint, or empty for a menu title, an item without a
    // hint and a menu that closed.
    void hintChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onItemHovered(QAction *item);
    void onTitleHovered(QAction *item);
    void onMenuClosed();

    QPointer<QAction> m_greyed; // the greyed item under the pointer, whose hint is shown
};

} // namespace tw
