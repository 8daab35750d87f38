#include "picturebox.h"

#include "picturefile.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tw {

PictureBox::PictureBox(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

void PictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    updateShown();
    update();
}

void PictureBox::updateShown()
{
    // Scaled once per picture and size, not at every paint: a photograph has millions of pixels.
    const qreal ratio = devicePixelRatioF();
    const QSize inside = contentsRect().size() * ratio;
    m_shown = PictureFile::fitToBox(m_picture, inside);
    m_shown.setDevicePixelRatio(ratio);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (m_shown.isNull())
        return;
    QPainter p(this);
    p.drawImage(contentsRect().topLeft(), m_shown);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateShown();
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    emit mouseReleased(event->globalPosition().toPoint());
}

void PictureBox::contextMenuEvent(QContextMenuEvent *event)
{
    // The release shows the popup; the right press must not reach the dialog, which would open its
    // one-item "What's This?" menu and take the release.
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        emit mouseReleased(mapToGlobal(rect().center()));
}

} // namespace tw
