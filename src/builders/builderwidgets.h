#pragma once

#include <QColor>
#include <QLabel>

class QCheckBox;
class QComboBox;

namespace tw {

// A label that shows plain text ("<A>" in an explanation is text, not formatting), wrapped when
// `wrap` is set.
QLabel *textLabel(const char *name, const QString &text, QWidget *parent, bool wrap = false);

// Fills `faces` with the font names the tags can use, the first chosen, under the wait pointer;
// the window stays painted while a long list of installed fonts is read.
void fillFontFaces(QComboBox *faces);

// A check box named `name`, ticked or not.
QCheckBox *checkBox(const char *name, const QString &caption, QWidget *parent, bool checked = false);

// A bordered label showing a colour; a click asks for another colour (clicked()), which the owner
// sets. Clicks on a disabled swatch are ignored.
class ColourSwatch : public QLabel
{
    Q_OBJECT

public:
    ColourSwatch(const char *name, const QColor &colour, QWidget *parent);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintSwatch();
    QColor m_colour;
};

} // namespace tw
