#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace tw {

// The picture at its real size in a window of its own ("picNormal"). A click on the picture or
// the window, or a key, closes it.
class PictureWindow : public QDialog
{
    Q_OBJECT

public:
    // An empty picture gives an empty window of the picture area's design size.
    explicit PictureWindow(const QImage &picture, QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_image1;
};

} // namespace tw
