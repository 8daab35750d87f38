/*
 * Turns a stored back-colour number into a QColor and back; numbers with the top bit set are
 * system colours, shown as the palette's base colour.
 */
#include "settings.h"

#include "util/colourvalue.h"

#include <QGuiApplication>
#include <QPalette>

namespace tw {

QColor Settings::colourOf(qint32 value)
{
    // Unsigned so the top-bit test holds for negative stored numbers: -2147483643 is 0x80000005.
    const quint32 v = quint32(value);
    if (v & 0x80000000u) {
        // System colours: only the window background matters to the editor.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return QGuiApplication::palette().color(QPalette::Base);
        // Without a GUI application there is no palette to ask.
        return Qt::white;
    }
    const Rgb c = rgbOf(v);
    return QColor(c.red, c.green, c.blue);
}

qint32 Settings::valueOf(const QColor &colour)
{
    return qint32(colourValue(colour.red(), colour.green(), colour.blue()));
}

} // namespace tw
