/*
 * Builds a fixed-size dialog that collects a link's URL, text, name, target and status-bar text,
 * starting the text box from the editor's selection. On OK, accept requires a URL, packs the five
 * boxes into TagText::LinkFields and replaces the editor's selection with TagText::linkElement,
 * using the quote string given at construction. Each line edit is watched by eventFilter, which
 * selects all of its text whenever it gains focus.
 */
#include "linkbuilder.h"

#include "builderwidgets.h"
#include "tagtext.h"

#include "desktop/screen.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

LinkBuilder::LinkBuilder(EditorControl *rich, const QString &quote, QWidget *owner)
    : QDialog(owner), m_rich(rich), m_quote(quote)
{
    setObjectName(QStringLiteral("frmLink"));
    setWindowTitle(QStringLiteral("Link Builder"));
    if (owner)
        setWindowIcon(owner->windowIcon());

    // Every box is made here so that each one routes its events through this dialog's eventFilter;
    // a box made elsewhere would not get the select-all-on-focus behaviour.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        KeepWholeText(e); // the link text is the whole selection, however long
        e->installEventFilter(this);
        return e;
    };
    m_url = edit("Text1");
    m_text = edit("Text2");
    m_name = edit("Text3");
    m_target = edit("Text4");
    m_status = edit("Text5");

    auto *urlFrame = new QGroupBox(QStringLiteral("URL Params"), this);
    urlFrame->setObjectName(QStringLiteral("Frame1"));
    auto *urlLayout = new QFormLayout(urlFrame);
    urlLayout->addRow(textLabel(
        "Label3",
        QStringLiteral("The URL and Text paramaters of the <A> Tag are the ones most commonly used. The URL is the "
                       "where the link will take you when clicked and the text is what the link will say."),
        urlFrame, true));
    urlLayout->addRow(textLabel("Label1", QStringLiteral("URL:"), urlFrame), m_url);
    urlLayout->addRow(textLabel("Label2", QStringLiteral("Text:"), urlFrame), m_text);

    auto *extraFrame = new QGroupBox(QStringLiteral("Extra Params"), this);
    extraFrame->setObjectName(QStringLiteral("Frame2"));
    auto *extraLayout = new QFormLayout(extraFrame);
    extraLayout->addRow(textLabel("Label6",
                                  QStringLiteral("The NAME paramater is mostly used for Scripts and the Target Parameter "
                                                 "is used to Show the URL in a different Frame. Both can be left blank,"),
                                  extraFrame, true));
    extraLayout->addRow(textLabel("Label4", QStringLiteral("Name:"), extraFrame), m_name);
    extraLayout->addRow(textLabel("Label5", QStringLiteral("Target:"), extraFrame), m_target);

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Frame3"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    // As the default button, OK turns Enter in any box into accept, so the URL check runs there
    // too.
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(ok, &QPushButton::clicked, this, &LinkBuilder::accept);
    connect(cancel, &QPushButton::clicked, this, &LinkBuilder::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(urlFrame);
    layout->addWidget(extraFrame);
    layout->addWidget(textLabel(
        "Label7", QStringLiteral("Enter text to display in the statusbar when the mouse is moved over this link."), this,
        true));
    layout->addWidget(m_status);
    layout->addWidget(rule);
    layout->addLayout(buttons);
    // A fixed dialog, wide enough for the explanations to wrap into a few lines.
    setMinimumWidth(400);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The selected words become the link text. Focus starts in the URL box because the URL is the
    // only field accept insists on.
    m_text->setText(m_rich->selText());
    m_url->setFocus();
    adjustSize();
    CenterOver(this, owner);
}

void LinkBuilder::accept()
{
    // Only the URL is checked; an empty text, name, target or status goes to linkElement
    // unchanged. On an empty URL the dialog stays open with focus back in the URL box.
    if (m_url->text().isEmpty()) {
        Prompts::instance()->messageBox(
            QStringLiteral("Please enter a URL.. The URL is the only paramater that is mandatory."),
            Prompts::OkOnly | Prompts::Information, QStringLiteral("Insert Link"));
        m_url->setFocus();
        return;
    }
    TagText::LinkFields link;
    link.url = m_url->text();
    link.text = m_text->text();
    link.name = m_name->text();
    link.target = m_target->text();
    link.status = m_status->text();
    // The quote string chosen by the caller wraps the attribute values; the selection is replaced
    // before the dialog closes.
    m_rich->setSelText(TagText::linkElement(link, m_quote));
    QDialog::accept();
}

bool LinkBuilder::eventFilter(QObject *watched, QEvent *event)
{
    // The event is never swallowed: the base filter still runs, so the box takes focus as usual.
    if (event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched))
            // After a click has placed the caret, so the whole text stays selected.
            QTimer::singleShot(0, edit, [edit] { SelectAllText(edit); });
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tw
