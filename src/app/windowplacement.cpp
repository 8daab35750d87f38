#include "windowplacement.h"

#include "settings/settings.h"
#include "util/inifile.h"
#include "desktop/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tw {

bool SaveWindowPlacement(QWidget *window, const QString &iniPath, QString *errorString)
{
    IniFile ini(iniPath);
    ini.load();
    const Qt::WindowStates st = window->windowState();
    const int state = st.testFlag(Qt::WindowMinimized) ? 1 : st.testFlag(Qt::WindowMaximized) ? 2 : 0;
    ini.setValue(QLatin1String(kPlacementSection), QStringLiteral("State"), QString::number(state));
    // The normal-state rectangle, whatever the state is now.
    const QRect r = window->normalGeometry().isValid() && state != 0 ? window->normalGeometry()
                                                                      : QRect(window->pos(), window->size());
    const QStringList pos{QString::number(PixelsToTwipsX(r.x())), QString::number(PixelsToTwipsY(r.y())),
                          QString::number(PixelsToTwipsX(r.width())), QString::number(PixelsToTwipsY(r.height()))};
    ini.setValue(QLatin1String(kPlacementSection), QStringLiteral("Pos"), pos.join(QLatin1Char(',')));
    return ini.save(errorString);
}

void LoadWindowPlacement(QWidget *window, const QString &iniPath)
{
    IniFile ini(iniPath);
    ini.load();
    const QString state = ini.value(QLatin1String(kPlacementSection), QStringLiteral("State"));
    if (state.isEmpty()) {
        CenterOnScreen(window);
        return;
    }
    // Four whole numbers or nothing: a value written by anything else centres the window.
    const QStringList parts = ini.value(QLatin1String(kPlacementSection), QStringLiteral("Pos")).split(QLatin1Char(','));
    int v[4] = {};
    bool valid = parts.size() == 4;
    for (int i = 0; valid && i < 4; ++i)
        v[i] = parts.at(i).trimmed().toInt(&valid);
    if (!valid || v[2] <= 0 || v[3] <= 0) {
        CenterOnScreen(window);
        return;
    }
    // A place remembered on a larger or another screen must not leave the window out of reach.
    const QRect wanted(TwipsToPixelsX(v[0]), TwipsToPixelsY(v[1]), TwipsToPixelsX(v[2]), TwipsToPixelsY(v[3]));
    QScreen *screen = QGuiApplication::screenAt(wanted.center());
    QScreen *fallback = screen ? screen : QGuiApplication::primaryScreen();
    const QRect available = fallback ? fallback->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect fitted = ReachableRect(wanted, available);
    window->resize(fitted.size());
    window->move(fitted.topLeft());
    if (!screen)
        CenterOnScreen(window);
    switch (state.toInt()) {
    case 1: window->setWindowState(Qt::WindowMinimized); break;
    case 2: window->setWindowState(Qt::WindowMaximized); break;
    default: window->setWindowState(Qt::WindowNoState); break;
    }
}

QRect ReachableRect(QRect wanted, const QRect &available)
{
    // Small enough for any screen, large enough to show the menus, the bars and some text.
    const QSize usable(qMin(400, available.width()), qMin(300, available.height()));
    wanted.setWidth(qBound(usable.width(), wanted.width(), available.width()));
    wanted.setHeight(qBound(usable.height(), wanted.height(), available.height()));
    wanted.moveLeft(qBound(available.left(), wanted.left(), available.right() + 1 - wanted.width()));
    wanted.moveTop(qBound(available.top(), wanted.top(), available.bottom() + 1 - wanted.height()));
    return wanted;
}

WindowSettings ReachableWindowSettings(WindowSettings stored, const WindowSettings &defaults, int screenWidthTwips)
{
    // The tag toolbar's grip must be on screen, and the project pane wide enough to be seen and
    // narrower than the screen (its sizer can then be dragged).
    const int minPaneTwips = PixelsToTwipsX(20);
    if (stored.t2Pos < 0 || stored.t2Pos > screenWidthTwips - 300)
        stored.t2Pos = qBound(0, defaults.t2Pos, qMax(0, screenWidthTwips - 300));
    if (stored.pWidth < minPaneTwips || stored.pWidth > screenWidthTwips - PixelsToTwipsX(40))
        stored.pWidth = qint16(qBound(minPaneTwips, int(defaults.pWidth), qMax(minPaneTwips, screenWidthTwips / 2)));
    if (stored.previewWidth < minPaneTwips || stored.previewWidth > screenWidthTwips - PixelsToTwipsX(40))
        stored.previewWidth = qint16(qBound(minPaneTwips, int(defaults.previewWidth), qMax(minPaneTwips, screenWidthTwips / 2)));
    return stored;
}

} // namespace tw
