/*
 * A modal dialog that picks a line number with a text box and a vertical scroll bar kept in step,
 * then selects that line in the editor on OK. The scroll bar holds the value, from 0 up to the
 * last line's index. onScrolled writes that value into the text, and onTextChanged reads the
 * text's leading digits back into the scroll bar, clamping them to the maximum. An event filter on
 * the text box lets only digit characters through.
 */
#include "gotoline.h"

#include "platform/editorcontrol.h"
#include "desktop/screen.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

namespace {
// The number the text starts with, as a classic numeric conversion reads it: leading digits
// only, 0 when there are none; a very long number saturates.
qint64 leadingNumber(const QString &text)
{
    qint64 value = 0;
    for (const QChar c : text) {
        // Only ASCII digits count: isDigit alone would also accept other scripts' digits, which
        // lie above '9'. "12ab" gives 12, and "x5" gives 0.
        if (!c.isDigit() || c.unicode() > '9')
            break;
        // Capping at 2^40 keeps value * 10 far inside qint64, so a number of any length can be
        // read.
        value = qMin<qint64>(value * 10 + (c.unicode() - '0'), qint64(1) << 40);
    }
    return value;
}
} // namespace

GoToLine::GoToLine(EditorControl *rich, QWidget *owner) : QDialog(owner), m_rich(rich)
{
    setObjectName(QStringLiteral("GoToLine"));
    setWindowTitle(QStringLiteral("Goto Line"));
    if (owner)
        setWindowIcon(owner->windowIcon());

    auto *label = new QLabel(QStringLiteral("Line #"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_text = new QLineEdit(QStringLiteral("0"), this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setContextMenuPolicy(Qt::NoContextMenu); // digits are typed, not pasted
    m_text->installEventFilter(this);
    m_scroll = new QScrollBar(Qt::Vertical, this);
    m_scroll->setObjectName(QStringLiteral("VScroll1"));
    // The bar's height matches the text box, so it sits beside it as a small spin control.
    m_scroll->setFixedHeight(m_text->sizeHint().height());
    m_scroll->setMinimum(0);
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Command2"));

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_text, 1);
    row->setSpacing(4);
    row->addWidget(m_scroll);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &GoToLine::accept);
    connect(cancel, &QPushButton::clicked, this, &GoToLine::reject);
    connect(m_scroll, &QScrollBar::valueChanged, this, &GoToLine::onScrolled);
    connect(m_text, &QLineEdit::textChanged, this, &GoToLine::onTextChanged);

    // The range is 0 to lineCount - 1; qMax keeps it valid when lineCount reports 0.
    m_scroll->setMaximum(qMax(0, m_rich->lineCount() - 1));
    // The dialog starts at the line holding the selection's start.
    const int current = m_rich->lineFromChar(m_rich->selStart());
    m_scroll->setValue(current);
    onScrolled(current); // the text shows the line even when it is 0
    m_text->selectAll();
    adjustSize();
    CenterOver(this, owner);
}

void GoToLine::onScrolled(int value)
{
    m_text->setText(QString::number(value));
}

void GoToLine::onTextChanged(const QString &text)
{
    const qint64 value = leadingNumber(text);
    // Equal values end the round trip: onScrolled sets the text, which calls this again with the
    // scroll bar's own value.
    if (value == m_scroll->value())
        return;
    // A cleared box leaves the scroll bar where it was.
    if (text.isEmpty())
        return;
    // Example: with 42 lines the maximum is 41, so typing "99" rewrites the text to "41".
    if (value > m_scroll->maximum()) {
        m_text->setText(QString::number(m_scroll->maximum())); // comes back here with the maximum
        return;
    }
    m_scroll->setValue(int(value));
}

void GoToLine::accept()
{
    const int line = m_scroll->value();
    // lineIndex turns the line into its first character's position, and lineLengthAt gives how
    // many characters to select from there.
    const qsizetype start = m_rich->lineIndex(line);
    m_rich->setSelStart(start);
    m_rich->setSelLength(m_rich->lineLengthAt(start));
    QDialog::accept();
}

bool GoToLine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text) {
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, m_text, &QLineEdit::selectAll); // after a click has placed the caret
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // These keys reach the text box untouched; false means the event is not filtered.
            if (IsDialogOrDeleteKey(key->key()))
                return false;
            // Every character key but a digit is discarded, Backspace included.
            const QString text = key->text();
            // Keys with no text, such as arrows, pass on to the base filter; true swallows any
            // other key that doesn't type a single ASCII digit.
            if (!text.isEmpty() && !(text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tw
