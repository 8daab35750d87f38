#include "picturewindow.h"

#include "desktop/screen.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QStyle>

namespace tw {

namespace {
// The picture area's size before it holds a picture.
constexpr int kDesignWidthTwips = 6630;
constexpr int kDesignHeightTwips = 3735;
} // namespace

PictureWindow::PictureWindow(const QImage &picture, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("picNormal"));
    setWindowTitle(QStringLiteral("Click picture when done.."));
    m_image1 = new QLabel(this);
    m_image1->setObjectName(QStringLiteral("Image1"));
    m_image1->move(0, 0);
    if (picture.isNull()) {
        m_image1->resize(TwipsToPixelsX(kDesignWidthTwips), TwipsToPixelsY(kDesignHeightTwips));
    } else {
        m_image1->setPixmap(QPixmap::fromImage(picture));
        m_image1->resize(picture.size());
    }
    m_image1->installEventFilter(this);
    // The picture sits at the top left; a tiny one still gets a window wide enough for its caption
    // and the title bar's buttons (the window manager's title font is not known here; the
    // application's, with room to spare, stands in for it).
    const int captionWidth = fontMetrics().horizontalAdvance(windowTitle()) + 4 * fontMetrics().height()
                             + 3 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
    setFixedSize(qMax(m_image1->width(), captionWidth), m_image1->height());
}

bool PictureWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_image1 && event->type() == QEvent::MouseButtonRelease) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PictureWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QDialog::mouseReleaseEvent(event);
    close();
}

void PictureWindow::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    close();
}

} // namespace tw
