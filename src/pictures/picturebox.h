#pragma once

#include <QFrame>
#include <QImage>

namespace tw {

// A bordered box showing a picture stretched to its inside. It keeps the whole picture for
// showing at its real size, and reports where a mouse button was released over it (or where the
// keyboard's menu key asked for its popup).
class PictureBox : public QFrame
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }
    // The full path of the file the picture came from, or empty.
    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

signals:
    void mouseReleased(const QPoint &globalPos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void updateShown();

    QImage m_picture;
    QImage m_shown; // the picture at the box's inside size, in device pixels
    QString m_tag;
};

} // namespace tw
