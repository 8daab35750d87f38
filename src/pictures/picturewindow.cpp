#include "picturewindow.h"

#include "desktop/screen.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>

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
    setFixedSize(m_image1->size());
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
