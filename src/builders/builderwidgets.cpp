/*
 * Shared pieces of the builder dialogs: a plain-text label, a named check box, a font-face list
 * filled from the installed families, and a colour swatch. The swatch keeps its colour in its
 * palette's Window role and repaints whenever the colour or its enabled state changes.
 */
#include "builderwidgets.h"

#include "authoring/tagvocabulary.h"
#include "desktop/screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>

namespace tw {

void fillFontFaces(QComboBox *faces)
{
    WaitCursor wait;
    const QStringList names = TagVocabulary::fontFaceNames(QFontDatabase::families());
    for (const QString &name : names) {
        faces->addItem(name);
        // Paint and timer events run between items, but clicks and keys wait until the list is
        // full.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // With no names nothing is chosen (-1); otherwise the first name is.
    faces->setCurrentIndex(names.isEmpty() ? -1 : 0);
}

QCheckBox *checkBox(const char *name, const QString &caption, QWidget *parent, bool checked)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    return box;
}

QLabel *textLabel(const char *name, const QString &text, QWidget *parent, bool wrap)
{
    auto *label = new QLabel(parent);
    if (name)
        label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(wrap);
    return label;
}

ColourSwatch::ColourSwatch(const char *name, const QColor &colour, QWidget *parent) : QLabel(parent)
{
    setObjectName(QLatin1String(name));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFixedSize(36, 20);
    setCursor(Qt::PointingHandCursor);
    setColour(colour);
}

void ColourSwatch::setColour(const QColor &colour)
{
    m_colour = colour;
    paintSwatch();
}

void ColourSwatch::paintSwatch()
{
    QPalette p = palette();
    // A disabled swatch keeps its colour, faded into the dialog's face, so what would be written
    // stays visible.
    const QColor face = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : QColor(Qt::lightGray);
    // 35 parts colour to 65 parts face, rounded down: black on a face of 240 gives (0 + 15600) /
    // 100 = 156.
    auto mix = [](int colour, int back) { return (colour * 35 + back * 65) / 100; };
    const QColor dimmed(mix(m_colour.red(), face.red()), mix(m_colour.green(), face.green()),
                        mix(m_colour.blue(), face.blue()));
    // Active and inactive windows show the colour itself; only the disabled group gets the faded
    // one.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Window, m_colour);
    p.setColor(QPalette::Disabled, QPalette::Window, dimmed);
    setPalette(p);
}

void ColourSwatch::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release inside the swatch counts, so pressing and then dragging off it
    // does not emit clicked().
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(event);
}

void ColourSwatch::changeEvent(QEvent *event)
{
    // The faded colour is worked out again from the parent's current face whenever the swatch is
    // enabled or disabled.
    if (event->type() == QEvent::EnabledChange)
        paintSwatch();
    QLabel::changeEvent(event);
}

} // namespace tw
