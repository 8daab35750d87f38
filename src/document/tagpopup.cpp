#include "tagpopup.h"

#include "tagcontext.h"
#include "taghelp.h"

#include "platform/editorcontrol.h"
#include "settings/settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

namespace tw {

namespace {
constexpr int kMaxSelectionLookup = 100;
} // namespace

TagPopup::TagPopup(EditorControl *rich, const Settings *settings, QWidget *owner)
    : QFrame(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_rich(rich), m_settings(settings)
{
    setObjectName(QStringLiteral("Tips"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setAutoFillBackground(true);
    setPalette(QToolTip::palette());
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8.25);
    m_label->setFont(font);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFocusPolicy(Qt::NoFocus);
    m_label->installEventFilter(this);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setSingleShot(true);
    connect(m_timer1, &QTimer::timeout, this, &QWidget::hide);
    m_timer2 = new QTimer(this);
    m_timer2->setObjectName(QStringLiteral("Timer2"));
    m_timer2->setSingleShot(true);
    m_timer2->setInterval(100);
    connect(m_timer2, &QTimer::timeout, this, [this] {
        if (m_rich)
            m_rich->setFocus();
    });
}

QString TagPopup::text() const
{
    return m_label->text();
}

void TagPopup::showText(const QString &text, const QPoint &topLeft, int lineHeight)
{
    m_label->setText(text);
    m_label->adjustSize();
    const int d = frameWidth();
    const int margin = 2;
    m_label->move(d + margin, d);
    resize(m_label->width() + 2 * (d + margin), m_label->height() + 2 * d);
    // Kept on the screen: moved left at the right edge, above the caret's line at the bottom.
    QPoint at = topLeft;
    if (const QScreen *screen = QGuiApplication::screenAt(topLeft)) {
        const QRect area = screen->availableGeometry();
        if (at.x() + width() > area.right())
            at.setX(qMax(area.left(), area.right() - width()));
        if (at.y() + height() > area.bottom())
            at.setY(at.y() - lineHeight - height());
    }
    move(at);
    show();
}

void TagPopup::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_settings->closeTag > 0)
        m_timer1->start(int(m_settings->closeTag) * 1000);
}

void TagPopup::hideEvent(QHideEvent *event)
{
    m_timer1->stop();
    QFrame::hideEvent(event);
}

void TagPopup::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    giveFocusBack();
}

void TagPopup::giveFocusBack()
{
    // Passing the focus back at once every time could bounce it between the windows.
    if (!m_lastFocus.isValid() || m_lastFocus.elapsed() > 1000) {
        if (m_rich)
            m_rich->setFocus();
    } else {
        m_timer2->start();
    }
    m_lastFocus.start();
}

bool TagPopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_label && event->type() == QEvent::MouseButtonPress) {
        hide();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

TagTips::TagTips(EditorControl *rich, const Settings *settings, QWidget *window, QObject *parent)
    : QObject(parent), m_rich(rich), m_settings(settings)
{
    m_popup = new TagPopup(rich, settings, window);
    connect(rich, &EditorControl::keyDown, this, &TagTips::onKeyDown);
    connect(rich, &EditorControl::mouseDown, this, &TagTips::onMouseDown);
    connect(rich, &EditorControl::selectionChanged, this, &TagTips::onSelectionChanged);
    // The popup floats above every window; it belongs to the editor only while the program is in use.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            hide();
    });
    // Nor does it float over another of the program's windows, such as a builder opened over the
    // editor; menus and tool tips leave it.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this, window](QWindow *focused) {
        if (focused && window && focused != window->windowHandle()
            && (focused->type() == Qt::Window || focused->type() == Qt::Dialog))
            hide();
    });
}

TagTips::~TagTips()
{
    unload();
}

void TagTips::unload()
{
    delete m_popup.data();
}

bool TagTips::isShown() const
{
    return m_popup && m_popup->isVisible();
}

void TagTips::hide()
{
    if (isShown())
        m_popup->hide();
}

bool TagTips::ShowTagHelp()
{
    const QString syntax = TagHelp::lookUp(&m_tipTag);
    if (syntax.isEmpty())
        return false;
    ShowTipAtCaret(syntax);
    return true;
}

void TagTips::ShowTipAtCaret(const QString &text)
{
    m_tipText = text;
    if (!m_popup || (isShown() && m_popup->text() == text))
        return;
    const QRect caret = m_rich->caretRect();
    // Just below the caret's line, so the text being typed stays visible.
    const QPoint at = m_rich->viewport()->mapToGlobal(QPoint(caret.x(), caret.y() + caret.height() + 2));
    m_popup->showText(text, at, caret.height() + 2);
}

void TagTips::onKeyDown(QKeyEvent *event)
{
    const int key = event->key();
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Escape:
        hide();
        return;
    default:
        break;
    }
    const bool tagHelp = m_settings->tagHelp;
    const bool leftOrRight = key == Qt::Key_Left || key == Qt::Key_Right;
    if (!isShown() && !leftOrRight && tagHelp) {
        // The key is not in the text yet: look up what the tag will read once it is.
        const QString tag = TagContext::GetCurrentTag(m_rich);
        if (!tag.isEmpty() && !event->text().isEmpty()) {
            m_tipTag = tag + event->text();
            if (!ShowTagHelp())
                hide();
        }
    } else if ((leftOrRight || key == Qt::Key_Backspace) && isShown()) {
        // Look again once the editor has moved the caret or deleted the character.
        QTimer::singleShot(0, this, &TagTips::reexamine);
    }
    const QString text = event->text();
    if (tagHelp && (key == Qt::Key_Return || key == Qt::Key_Enter || text == QLatin1String("<")
                    || text == QLatin1String(">")))
        hide();
}

void TagTips::reexamine()
{
    if (!isShown())
        return;
    const QString tag = TagContext::GetCurrentTag(m_rich);
    if (tag.isEmpty()) {
        hide();
        return;
    }
    m_tipTag = tag;
    if (!ShowTagHelp())
        hide();
}

void TagTips::onMouseDown()
{
    hide();
}

void TagTips::onSelectionChanged()
{
    if (!m_settings->autoCopy || m_rich->selLength() >= kMaxSelectionLookup)
        return;
    const QString selected = m_rich->selText();
    // A selection over more than one line is not a tag, whatever its line breaks.
    if (selected.contains(QLatin1Char('<')) && !selected.contains(QLatin1Char('\r'))
        && !selected.contains(QLatin1Char('\n'))) {
        m_tipTag = selected.endsWith(QLatin1Char('>')) ? selected.chopped(1) : selected;
        ShowTagHelp();
    } else if (!selected.isEmpty()) {
        hide();
    }
}

} // namespace tw
