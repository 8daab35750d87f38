/*
 * Carries out the Edit menu's commands on the editor through its selection: each command reads
 * selText or replaces it with setSelText, and the clipboard carries plain text only. The
 * constructor connects all ten actions to their handlers and listens to the editor's key, mouse
 * and context-menu signals. Text arriving from outside, by paste or insertFile, first passes
 * through withDocumentLineBreaks, so the document keeps one kind of line break. The word-wrap
 * state lives in the wordWrap action's check mark and is copied into Settings. The right-button
 * menu is m_popup, which falls back to the Edit menu.
 */
#include "editcommands.h"

#include "gotoline.h"
#include "platform/editorcontrol.h"
#include "settings/settings.h"
#include "desktop/screen.h"
#include "util/textcodec.h"
#include "util/utility.h"


#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace tw {

EditCommands::EditCommands(EditorControl *rich, Settings *settings, const EditActions &actions, QMenu *editMenu,
                           QWidget *window, QObject *parent)
    : QObject(parent), m_rich(rich), m_settings(settings), m_actions(actions), m_editMenu(editMenu),
      m_window(window), m_popup(editMenu)
{
    // Each row pairs an action with a handler that takes no arguments, so one loop connects them
    // all; wordWrap gets its own connection below because its handler takes the check state.
    const struct
    {
        QAction *action;
        void (EditCommands::*command)();
    } commands[] = {
        {actions.undo, &EditCommands::undo},           {actions.cut, &EditCommands::cut},
        {actions.copy, &EditCommands::copy},           {actions.paste, &EditCommands::paste},
        {actions.deleteSelection, &EditCommands::deleteSelection},
        {actions.selectAll, &EditCommands::selectAll}, {actions.upperCase, &EditCommands::upperCase},
        {actions.lowerCase, &EditCommands::lowerCase}, {actions.gotoLine, &EditCommands::gotoLine},
    };
    for (const auto &c : commands)
        connect(c.action, &QAction::triggered, this, c.command);
    actions.wordWrap->setCheckable(true);
    // A triggered checkable item has already flipped its check mark.
    connect(actions.wordWrap, &QAction::triggered, this, &EditCommands::applyWordWrap);

    // These keys belong to the Edit menu, not to the editor's own key map (which would cut a line
    // on Ctrl+L and lower the case on Ctrl+U).
    rich->releaseKeys({Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_A,
                       Qt::CTRL | Qt::Key_U, Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_G});
    // onKeyDown claims Ctrl+V, and Tab over a selection; onMouseUp shows the popup when the right
    // button is released.
    connect(rich, &EditorControl::keyDown, this, &EditCommands::onKeyDown);
    connect(rich, &EditorControl::mouseUp, this, &EditCommands::onMouseUp);
    // The menu key asks for the same menu; a right button waits for its release (onMouseUp).
    connect(rich, &EditorControl::contextMenuRequested, this, [this](const QPoint &globalPos) {
        if (!(QGuiApplication::mouseButtons() & Qt::RightButton))
            showEditPopup(globalPos);
    });
}

void EditCommands::undo()
{
    m_rich->undo();
}

void EditCommands::cut()
{
    // With nothing selected, cut leaves both the clipboard and the document as they were.
    const QString text = m_rich->selText();
    if (text.isEmpty())
        return;
    // The text reaches the clipboard before the selection is removed.
    QApplication::clipboard()->setText(text);
    m_rich->setSelText(QString());
}

void EditCommands::copy()
{
    const QString text = m_rich->selText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void EditCommands::paste()
{
    // The clipboard's plain text only: formatting never reaches the document.
    const QString text = QApplication::clipboard()->text(QClipboard::Clipboard);
    if (text.isEmpty())
        return;
    // Line breaks take the document's form: "a\nb" pasted into a CR LF document arrives as
    // "a\r\nb".
    m_rich->setSelText(withDocumentLineBreaks(text));
}

void EditCommands::deleteSelection()
{
    if (m_rich->selLength() > 0)
        m_rich->setSelText(QString());
}

void EditCommands::selectAll()
{
    m_rich->setSelection(0, m_rich->textLength());
}

namespace {

// Selections up to this many bytes are changed in one go; longer ones piece by piece, with the
// wait pointer, so that a whole large document needs no copies of itself.
constexpr long kWholeCaseChange = 1024 * 1024;

// `change` points to QString's const-lvalue toUpper or toLower overload. The limit is tested
// against the selection's length in bytes, not in characters.
void changeCase(EditorControl *rich, QString (QString::*change)() const &)
{
    const qsizetype length = rich->selByteLength();
    if (length <= 0)
        return;
    if (length <= kWholeCaseChange) {
        // Small selections are read, converted and written back in one replace.
        rich->setSelText((rich->selText().*change)());
        return;
    }
    WaitCursor wait(WaitCursor::Wait);
    // Larger selections, e.g. 3 MB against the 1 MB limit, go to mapSelection, which applies the
    // conversion to each piece; the wait cursor object lives until it returns.
    rich->mapSelection([change](const QString &piece) { return (piece.*change)(); });
}

} // namespace

void EditCommands::upperCase()
{
    changeCase(m_rich, &QString::toUpper);
}

void EditCommands::lowerCase()
{
    changeCase(m_rich, &QString::toLower);
}

void EditCommands::wordWrap()
{
    // Called directly rather than through the action, so the check mark is flipped here: checked
    // becomes off, unchecked becomes on.
    const bool on = !m_actions.wordWrap->isChecked();
    m_actions.wordWrap->setChecked(on);
    applyWordWrap(on);
}

void EditCommands::measureWordWrap()
{
    // With wrapping off there is no margin to measure.
    if (m_actions.wordWrap->isChecked())
        applyWordWrap(true);
}

void EditCommands::applyWordWrap(bool on)
{
    EditorControl *rich = m_rich;
    if (on) {
        // Lines end before the vertical scroll bar.
        const int scrollBar = PixelsToTwipsX(rich->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        rich->setRightMarginTwips(qMax(1, PixelsToTwipsX(rich->width()) - 2 * scrollBar));
    } else {
        rich->setRightMarginTwips(EditorControl::kNoWrapMargin);
    }
    // Settings may be null; the editor's margin is still changed then.
    if (m_settings)
        m_settings->wordWrap = on;
}

void EditCommands::gotoLine()
{
    // Stack-allocated: exec blocks until the dialog closes, and the dialog is destroyed on return.
    GoToLine dialog(m_rich, m_window);
    dialog.exec();
}

bool EditCommands::insertFile(const QString &path)
{
    QByteArray bytes;
    // An unreadable file returns false before the editor is touched.
    if (!ReadTextFile(path, &bytes))
        return false;
    // The bytes are decoded by TextCodec::decodeDataFile, given the document's line breaks, then
    // replace the selection.
    m_rich->setSelText(withDocumentLineBreaks(TextCodec::decodeDataFile(bytes)));
    return true;
}

QString EditCommands::indentedBlock(const QString &text)
{
    QString out;
    // Room for the text, the leading Tab and about one more Tab per 16 characters; if more are
    // needed, the string just grows.
    out.reserve(text.size() + text.size() / 16 + 1);
    // Always one Tab in front, so a selection without line breaks, "ab", becomes "\tab".
    out += QLatin1Char('\t');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        out += c;
        // A CR LF pair is copied as one break, so it earns one Tab, not two.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            out += QLatin1Char('\n');
            ++i;
        } else if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            continue;
        }
        // No Tab after a break that ends the text: "a\nb\n" gives "\ta\n\tb\n".
        if (i + 1 < n)
            out += QLatin1Char('\t');
    }
    return out;
}

void EditCommands::indentSelection()
{
    EditorControl *rich = m_rich;
    const QString selected = rich->selText();
    if (selected.isEmpty())
        return;
    const QString block = indentedBlock(selected);
    // The start is taken before the replace; the new block is then selected from it over its full
    // length, so pressing Tab again indents the same lines once more.
    const qsizetype start = rich->selStart();
    rich->setSelText(block);
    rich->setSelection(start, block.size());
}

void EditCommands::setEditPopup(QMenu *menu)
{
    // Null restores the Edit menu. m_popup is a QPointer, so a menu deleted elsewhere reads as
    // null, and showEditPopup then does nothing.
    m_popup = menu ? menu : m_editMenu;
}

QMenu *EditCommands::editPopup() const
{
    return m_popup;
}

void EditCommands::showEditPopup(const QPoint &globalPos)
{
    if (!m_popup)
        return;
    // Emitted before popup() so that handlers can set the items' enabled and checked states first.
    emit aboutToShowPopup();
    m_popup->popup(globalPos);
}

void EditCommands::onKeyDown(QKeyEvent *event)
{
    // The keypad flag is dropped so that only Ctrl counts in the comparison below.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_V && mods == Qt::ControlModifier) {
        event->accept();
        // Ctrl+V goes through the paste action, and so through paste(), so a keyboard paste also
        // gets plain text with the document's line breaks.
        m_actions.paste->trigger();
        return;
    }
    // Tab with no modifiers indents only over a selection; otherwise the event is left unaccepted.
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier && m_rich->selLength() > 0) {
        event->accept();
        indentSelection();
    }
}

void EditCommands::onMouseUp(QMouseEvent *event)
{
    // The popup opens where the pointer is at the button's release.
    if (event->button() == Qt::RightButton)
        showEditPopup(QCursor::pos());
}

QString EditCommands::withDocumentLineBreaks(const QString &text) const
{
    // Text without any CR or LF is returned as it is, with no copy built.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString eol;
    // The replacement break is the document's own, chosen once before the loop.
    switch (m_rich->lineBreak()) {
    case EditorControl::LineBreak::CrLf: eol = QStringLiteral("\r\n"); break;
    case EditorControl::LineBreak::Lf: eol = QStringLiteral("\n"); break;
    case EditorControl::LineBreak::Cr: eol = QStringLiteral("\r"); break;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // CR LF counts as one break, and a lone CR or LF as one each: "a\r\nb\rc\nd" in an LF
        // document becomes "a\nb\nc\nd".
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += eol;
        } else if (c == QLatin1Char('\n')) {
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace tw
