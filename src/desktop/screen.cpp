/*
 * Provides screen, font and input helpers for the windowed program: screen size and centring,
 * pixel–twip conversion by the primary screen's logical DPI, style-based fonts and metrics,
 * line-edit settings, a pause that keeps events flowing, an override-cursor guard, and icons drawn
 * at several pixel ratios. Without a primary screen, the size falls back to 1024×768 and the DPI
 * to 96.
 */
#include "screen.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QThread>
#include <QWidget>

#include <limits>

namespace tw {

namespace {
QScreen *primary()
{
    return QGuiApplication::primaryScreen();
}
double dpiX()
{
    QScreen *s = primary();
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double dpiY()
{
    QScreen *s = primary();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
} // namespace

QSize ScreenSize()
{
    QScreen *s = primary();
    return s ? s->geometry().size() : QSize(1024, 768);
}

void CenterOnScreen(QWidget *window)
{
    const QSize screen = ScreenSize();
    const QSize size = window->frameGeometry().size();
    const int left = screen.width() / 2 - size.width() / 2;
    int top = screen.height() / 2 - size.height() / 2;
    // Only top is clamped, so the window's top edge stays on screen; a window wider than the
    // screen still gets a negative left.
    if (top < 0)
        top = 0;
    window->move(left, top);
}

void CenterOver(QWidget *window, QWidget *owner)
{
    const QSize screen = ScreenSize();
    const QRect w = window->frameGeometry();
    const QRect o = owner ? owner->frameGeometry() : QRect(QPoint(0, 0), screen);
    // Each axis is chosen separately: a 400-wide window over a 300-wide owner is centred on the
    // screen horizontally but can still be centred on the owner vertically.
    const int left = w.width() <= o.width() ? o.left() + o.width() / 2 - w.width() / 2
                                            : screen.width() / 2 - w.width() / 2;
    const int top = w.height() <= o.height() ? o.top() + o.height() / 2 - w.height() / 2
                                             : screen.height() / 2 - w.height() / 2;
    window->move(left, top);
}

// There are 1440 twips to the inch, so at 96 DPI one pixel is 15 twips.
int PixelsToTwipsX(int pixels) { return qRound(pixels * 1440.0 / dpiX()); }
int PixelsToTwipsY(int pixels) { return qRound(pixels * 1440.0 / dpiY()); }
int TwipsToPixelsX(int twips) { return qRound(twips * dpiX() / 1440.0); }
int TwipsToPixelsY(int twips) { return qRound(twips * dpiY() / 1440.0); }

int FrameWidth()
{
    return QApplication::style()->pixelMetric(QStyle::PM_SplitterWidth);
}

QFont IconTitleFont()
{
    return QApplication::font("QAbstractItemView");
}

QFont ListFont()
{
    const QFont system = IconTitleFont();
    QFont f(system.family());
    // A font sized in pixels reports a point size of -1, so its pixel size is copied instead.
    if (system.pointSizeF() > 0)
        f.setPointSizeF(system.pointSizeF());
    else
        f.setPixelSize(system.pixelSize());
    // A weight below Bold, such as DemiBold, gives a normal-weight font.
    f.setBold(system.weight() >= QFont::Bold);
    f.setItalic(system.italic());
    return f;
}

bool IsDialogOrDeleteKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

void SelectAllText(QLineEdit *edit)
{
    edit->setSelection(0, int(edit->text().size()));
}

void KeepWholeText(QLineEdit *edit)
{
    edit->setMaxLength(std::numeric_limits<int>::max());
}

void Pause(double seconds)
{
    QElapsedTimer clock;
    clock.start();
    // The time is cut to whole milliseconds. Each round handles events for up to 20 ms and then
    // sleeps 5 ms, so the pause can overrun by about that much.
    const qint64 ms = qint64(seconds * 1000);
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

WaitCursor::WaitCursor(Kind kind)
{
    // Without a GUI application no cursor is pushed, and m_active is cleared so restore never pops
    // one.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(kind == Wait ? Qt::WaitCursor : Qt::BusyCursor);
    else
        m_active = false;
}

WaitCursor::~WaitCursor()
{
    restore();
}

void WaitCursor::restore()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
    // Clearing m_active makes a later call, including the destructor's, do nothing.
    m_active = false;
}

QIcon DrawnIcon(QSize size, const std::function<void(QPainter &, int)> &paint, const QColor &background)
{
    QIcon icon;
    // Pixmaps are made at ratios 1, 2 and 3 with that device pixel ratio set, so paint draws in
    // logical coordinates and gets the ratio to adjust its details.
    for (int ratio : {1, 2, 3}) {
        QPixmap pm(size * ratio);
        pm.setDevicePixelRatio(ratio);
        pm.fill(background);
        QPainter p(&pm);
        paint(p, ratio);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace tw
