#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tw {

class ColourSwatch;
class EditorControl;

// The "Font Builder": a FONT element with the ticked properties, optionally inside B and i,
// put around the editor's selection.
class FontMaker : public QDialog
{
    Q_OBJECT

public:
    FontMaker(EditorControl *rich, const QString &quote, QWidget *owner);

    void accept() override;

private:
    void fillSizes(const QStringList &sizes);
    void chooseColour();

    EditorControl *m_rich;
    QString m_quote;
    QCheckBox *m_size, *m_face, *m_colour, *m_bold, *m_italic;
    QRadioButton *m_relative, *m_fixed;
    QComboBox *m_sizes, *m_faces;
    ColourSwatch *m_swatch;
};

} // namespace tw
