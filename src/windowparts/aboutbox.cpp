/*
 * Builds the modal about dialog from an AboutInfo and turns a left click on its address label into
 * a mail request. The constructor lays the labels out in a column beside the window icon, fixes
 * the dialog's size and centres it on the screen. The address label is styled like a link and is
 * watched by the dialog's own event filter, which calls sendMail. sendMail asks the desktop to
 * open the mailto URL, and only when that fails does it show the message naming the comments
 * address through the shared prompts.
 */
#include "aboutbox.h"

#include "desktop/screen.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tw {

AboutBox::AboutBox(const AboutInfo &info, QWidget *parent) : QDialog(parent), m_info(info)
{
    setObjectName(QStringLiteral("about"));
    setWindowTitle(QStringLiteral(" ")); // the box has no caption of its own
    // Only a close button is offered; the size itself is fixed by the layout's SetFixedSize
    // constraint further down.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // Creates a child label that the dialog owns and deletes, named so that it can be found by its
    // object name.
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setTextFormat(Qt::PlainText); // the texts come from the settings, never markup
        return l;
    };
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    image->setAlignment(Qt::AlignTop);
    QLabel *title = label("Label1", QStringLiteral("Tagwright! 2.0"));
    QFont big = title->font();
    // The title is 1.6 times the default point size and bold; for example, 9 pt becomes 14.4 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    QLabel *maker = label("Label2", info.maker);
    QLabel *thanks = label("Label5", QStringLiteral("Thank you for trying this beta version. Please send bug reports "
                                                     "and/or requests to"));
    thanks->setWordWrap(true);
    m_address = label("Label6", info.supportAddress);
    QFont link = m_address->font();
    link.setUnderline(true);
    m_address->setFont(link);
    // The link colour, the underline and the pointing cursor make the label read as a link,
    // although a QLabel has no click signal of its own; the event filter installed next supplies
    // the click.
    QPalette pal = m_address->palette();
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Link));
    m_address->setPalette(pal);
    m_address->setCursor(Qt::PointingHandCursor);
    m_address->installEventFilter(this);
    auto *ok = new QPushButton(QStringLiteral("Okie Dokie"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(maker);
    texts->addSpacing(12);
    texts->addWidget(thanks);
    texts->addWidget(m_address);
    texts->addSpacing(12);
    texts->addWidget(ok, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout(this);
    row->addWidget(image);
    row->addSpacing(12);
    row->addLayout(texts, 1);
    // SetFixedSize makes the dialog take its layout's size hint and refuse resizing.
    row->setSizeConstraint(QLayout::SetFixedSize);
    // The wrapped thanks text needs a definite width: about 44 average characters, or the address
    // label's width if that is wider, so the paragraph is never narrower than the address beneath
    // it. It must be set before adjustSize computes the final size.
    thanks->setFixedWidth(qMax(thanks->fontMetrics().averageCharWidth() * 44, m_address->sizeHint().width()));
    adjustSize();
    CenterOnScreen(this);
}

void AboutBox::sendMail()
{
    // openUrl returns false when no program handles mailto URLs; only then is the fallback message
    // shown.
    if (QDesktopServices::openUrl(m_info.supportMail()))
        return;
    Prompts::instance()->messageBox(m_info.noMailProgramMessage(), Prompts::OkOnly | Prompts::Critical,
                                    QStringLiteral("Send Mail"));
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    // The click counts only on a left-button release that is still inside the label, so pressing
    // on the address and dragging off cancels it, as it would on a button. A handled click is
    // consumed.
    if (watched == m_address && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_address->rect().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        sendMail();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tw
