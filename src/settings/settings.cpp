#include "settings.h"

#include <QGuiApplication>
#include <QPalette>

namespace tw {

QColor Settings::colourOf(qint32 value)
{
    const quint32 v = quint32(value);
    if (v & 0x80000000u) {
        // System colours: only the window background matters to the editor.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return QGuiApplication::palette().color(QPalette::Base);
        return Qt::white;
    }
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 Settings::valueOf(const QColor &colour)
{
    return qint32(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

} // namespace tw
