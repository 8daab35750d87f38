#include "windowplacement.h"

#include "util/inifile.h"
#include "util/screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace tw {

void SaveWindowPlacement(QWidget *window, const QString &iniPath)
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
    ini.save();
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
    window->move(TwipsToPixelsX(v[0]), TwipsToPixelsY(v[1]));
    window->resize(TwipsToPixelsX(v[2]), TwipsToPixelsY(v[3]));
    // A place remembered on a larger or another screen must not leave the window out of reach.
    if (!QGuiApplication::screenAt(window->geometry().center()))
        CenterOnScreen(window);
    switch (state.toInt()) {
    case 1: window->setWindowState(Qt::WindowMinimized); break;
    case 2: window->setWindowState(Qt::WindowMaximized); break;
    default: window->setWindowState(Qt::WindowNoState); break;
    }
}

} // namespace tw
