/*
 * Shows the Font Builder dialog. Check boxes choose which parts of a FONT tag are written (size,
 * face, colour) and whether bold and italic apply, and each box enables its own controls. OK reads
 * every control into TagText::FontFields and asks TagText::fontTags for the pair. With a pair it
 * wraps the editor's selection and closes; without one it shows a message and stays open. Nothing
 * is written to the editor before OK.
 */
#include "fontmaker.h"

#include "builderwidgets.h"
#include "tagtext.h"

#include "desktop/screen.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tw {

FontMaker::FontMaker(EditorControl *rich, const QString &quote, QWidget *owner)
    : QDialog(owner), m_rich(rich), m_quote(quote)
{
    setObjectName(QStringLiteral("FontMaker"));
    setWindowTitle(QStringLiteral("Font Builder"));

    // Every option box starts ticked, so all their controls start enabled and a first OK uses all
    // of them.
    m_size = checkBox("Check1", QStringLiteral("Size"), this, true);
    m_relative = new QRadioButton(QStringLiteral("Relative"), this);
    m_relative->setObjectName(QStringLiteral("Option1"));
    m_fixed = new QRadioButton(QStringLiteral("Fixed"), this);
    m_fixed->setObjectName(QStringLiteral("Option2"));
    auto *mode = new QButtonGroup(this);
    mode->addButton(m_relative);
    mode->addButton(m_fixed);
    // Relative starts chosen, matching the relative list filled at the end of the constructor.
    m_relative->setChecked(true);
    m_sizes = new QComboBox(this);
    m_sizes->setObjectName(QStringLiteral("Combo2"));

    m_face = checkBox("Check2", QStringLiteral("Face/Name"), this, true);
    m_faces = new QComboBox(this);
    m_faces->setObjectName(QStringLiteral("Combo1"));
    // The box is sized for 24 characters rather than its longest font name, so a long installed
    // name does not widen the dialog.
    m_faces->setMinimumContentsLength(24);
    m_faces->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    m_colour = checkBox("Check3", QStringLiteral("Color"), this, true);
    m_swatch = new ColourSwatch("Label1", Qt::black, this);
    m_bold = checkBox("Check4", QStringLiteral("Bold"), this, true);
    m_italic = checkBox("Check5", QStringLiteral("Italic"), this, true);

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Frame2"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));

    auto *rows = new QGridLayout;
    rows->addWidget(m_size, 0, 0);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_relative);
    sizeRow->addWidget(m_fixed);
    sizeRow->addWidget(m_sizes);
    sizeRow->addStretch(1);
    rows->addLayout(sizeRow, 0, 1);
    rows->addWidget(m_face, 1, 0);
    rows->addWidget(m_faces, 1, 1);
    auto *lastRow = new QHBoxLayout;
    lastRow->addWidget(m_colour);
    lastRow->addWidget(m_swatch);
    lastRow->addSpacing(16);
    lastRow->addWidget(m_bold);
    lastRow->addWidget(m_italic);
    lastRow->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(rule);
    layout->addLayout(lastRow);
    layout->addWidget(textLabel(
        "Label2", QStringLiteral("Remember that you should only check the properties of the font tag that you want applied."),
        this, true));
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Unticking Size disables both radio buttons and the list together; their choices are kept and
    // still read by accept().
    connect(m_size, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget *part : {static_cast<QWidget *>(m_relative), static_cast<QWidget *>(m_fixed),
                              static_cast<QWidget *>(m_sizes)})
            part->setEnabled(on);
    });
    connect(m_face, &QCheckBox::toggled, m_faces, &QWidget::setEnabled);
    connect(m_colour, &QCheckBox::toggled, m_swatch, &QWidget::setEnabled);
    // Connected to clicked, not toggled: the list is refilled on every click, even of the button
    // already chosen, which resets the choice to the preset entry.
    connect(m_relative, &QRadioButton::clicked, this, [this] { fillSizes(TagText::relativeSizes()); });
    connect(m_fixed, &QRadioButton::clicked, this, [this] { fillSizes(TagText::fixedSizes()); });
    connect(m_swatch, &ColourSwatch::clicked, this, &FontMaker::chooseColour);
    connect(ok, &QPushButton::clicked, this, &FontMaker::accept);
    connect(cancel, &QPushButton::clicked, this, &FontMaker::reject);

    // Sized and centred over the owner first; the face list is filled afterwards under the wait
    // pointer.
    adjustSize();
    CenterOver(this, owner);
    fillFontFaces(m_faces);
    fillSizes(TagText::relativeSizes());
}

void FontMaker::fillSizes(const QStringList &sizes)
{
    m_sizes->clear();
    m_sizes->addItems(sizes);
    // Both lists get TagText::kSizeSelected as their current index, so a mode switch always lands
    // on the same position.
    m_sizes->setCurrentIndex(TagText::kSizeSelected);
}

void FontMaker::chooseColour()
{
    QColor chosen;
    // The swatch keeps its colour when the prompt reports no choice or gives an invalid colour.
    if (Prompts::instance()->chooseColor(m_swatch->colour(), &chosen) && chosen.isValid())
        m_swatch->setColour(chosen);
}

void FontMaker::accept()
{
    TagText::FontFields font;
    font.face = m_face->isChecked();
    font.faceText = m_faces->currentText();
    font.size = m_size->isChecked();
    font.sizeText = m_sizes->currentText();
    font.colour = m_colour->isChecked();
    font.colourValue = m_swatch->colour();
    font.bold = m_bold->isChecked();
    font.italic = m_italic->isChecked();
    // The values of unticked parts are passed too, next to their flags.
    const std::optional<TagPair> tags = TagText::fontTags(font, m_quote);
    if (!tags) {
        Prompts::instance()->messageBox(
            QStringLiteral("No options selected! Make sure you check any options you want to apply to the Tag."),
            Prompts::OkOnly | Prompts::Critical, QStringLiteral("FONT"));
        return;
    }
    // The selection comes back wrapped in the pair; with nothing selected, the text put in is the
    // begin text followed by the end text.
    m_rich->setSelText(tags->around(m_rich->selText()));
    QDialog::accept();
}

} // namespace tw
