#include "editcommands.h"

#include "gotoline.h"
#include "platform/editorcontrol.h"
#include "settings/settings.h"
#include "desktop/screen.h"
#include "util/textcodec.h"
#include "util/utility.h"
#include "workspace.h"


#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>

namespace tw {

namespace {
// Menu items whose enabled state follows the selection.
constexpr const char *kSelectionItems[] = {"mnuUpperCase", "mnuLowerCase", "mnuCut", "mnuCopy", "mnuDelete"};
} // namespace

EditCommands::EditCommands(Workspace &workspace, QObject *parent) : QObject(parent), m_ws(workspace)
{
    setObjectName(QStringLiteral("EditCommands")); // found by the project pane for Insert File
    auto on = [this](const char *name, void (EditCommands::*command)()) {
        if (QAction *a = m_ws.action(name))
            connect(a, &QAction::triggered, this, command);
    };
    on("mnuUndo", &EditCommands::undo);
    on("mnuCut", &EditCommands::cut);
    on("mnuCopy", &EditCommands::copy);
    on("mnuPaste", &EditCommands::paste);
    on("mnuDelete", &EditCommands::deleteSelection);
    on("mnuSelectAll", &EditCommands::selectAll);
    on("mnuUpperCase", &EditCommands::upperCase);
    on("mnuLowerCase", &EditCommands::lowerCase);
    on("mnuGotoLine", &EditCommands::gotoLine);
    if (QAction *wrap = m_ws.action("mnuWordWrap")) {
        wrap->setCheckable(true);
        // A triggered checkable item has already flipped its check mark.
        connect(wrap, &QAction::triggered, this, &EditCommands::applyWordWrap);
    }

    if (QMenu *edit = m_ws.menu("mnuEdit")) {
        m_popup = edit;
        connect(edit, &QMenu::aboutToShow, this, &EditCommands::updateEditMenu);
        // The states are refreshed whenever the menu opens; meanwhile the shortcuts keep working.
        connect(edit, &QMenu::aboutToHide, this, [this] {
            for (const char *name : {"mnuUndo", "mnuUpperCase", "mnuLowerCase", "mnuCut", "mnuCopy", "mnuDelete"})
                if (QAction *a = m_ws.action(name))
                    a->setEnabled(true);
        });
    }

    EditorControl *rich = m_ws.rich;
    // These keys belong to the Edit menu, not to the editor's own key map (which would cut a line
    // on Ctrl+L and lower the case on Ctrl+U).
    rich->releaseKeys({Qt::CTRL | Qt::Key_Z, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_A,
                       Qt::CTRL | Qt::Key_U, Qt::CTRL | Qt::Key_L, Qt::CTRL | Qt::Key_G});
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
    m_ws.rich->undo();
}

void EditCommands::cut()
{
    const QString text = m_ws.rich->selText();
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    m_ws.rich->setSelText(QString());
}

void EditCommands::copy()
{
    const QString text = m_ws.rich->selText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void EditCommands::paste()
{
    // The clipboard's plain text only: formatting never reaches the document.
    const QString text = QApplication::clipboard()->text(QClipboard::Clipboard);
    if (text.isEmpty())
        return;
    m_ws.rich->setSelText(withDocumentLineBreaks(text));
}

void EditCommands::deleteSelection()
{
    if (m_ws.rich->selLength() > 0)
        m_ws.rich->setSelText(QString());
}

void EditCommands::selectAll()
{
    m_ws.rich->setSelection(0, m_ws.rich->textLength());
}

namespace {

// Selections up to this many bytes are changed in one go; longer ones piece by piece, with the
// wait pointer, so that a whole large document needs no copies of itself.
constexpr long kWholeCaseChange = 1024 * 1024;

void changeCase(EditorControl *rich, QString (QString::*change)() const &)
{
    const qsizetype length = rich->selByteLength();
    if (length <= 0)
        return;
    if (length <= kWholeCaseChange) {
        rich->setSelText((rich->selText().*change)());
        return;
    }
    WaitCursor wait(WaitCursor::Wait);
    rich->mapSelection([change](const QString &piece) { return (piece.*change)(); });
}

} // namespace

void EditCommands::upperCase()
{
    changeCase(m_ws.rich, &QString::toUpper);
}

void EditCommands::lowerCase()
{
    changeCase(m_ws.rich, &QString::toLower);
}

void EditCommands::wordWrap()
{
    QAction *item = m_ws.action("mnuWordWrap");
    const bool on = !(item && item->isChecked());
    if (item)
        item->setChecked(on);
    applyWordWrap(on);
}

void EditCommands::applyWordWrap(bool on)
{
    EditorControl *rich = m_ws.rich;
    if (on) {
        // Lines end before the vertical scroll bar.
        const int scrollBar = PixelsToTwipsX(rich->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        rich->setRightMarginTwips(qMax(1, PixelsToTwipsX(rich->width()) - 2 * scrollBar));
    } else {
        rich->setRightMarginTwips(EditorControl::kNoWrapMargin);
    }
    if (m_ws.settings)
        m_ws.settings->wordWrap = on;
}

void EditCommands::gotoLine()
{
    GoToLine dialog(m_ws.rich, m_ws.window);
    dialog.exec();
}

bool EditCommands::insertFile(const QString &path)
{
    QByteArray bytes;
    if (!ReadTextFile(path, &bytes))
        return false;
    m_ws.rich->setSelText(withDocumentLineBreaks(TextCodec::decodeDataFile(bytes)));
    return true;
}

QString EditCommands::indentedBlock(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16 + 1);
    out += QLatin1Char('\t');
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        out += c;
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
            out += QLatin1Char('\n');
            ++i;
        } else if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            continue;
        }
        if (i + 1 < n)
            out += QLatin1Char('\t');
    }
    return out;
}

void EditCommands::indentSelection()
{
    EditorControl *rich = m_ws.rich;
    const QString selected = rich->selText();
    if (selected.isEmpty())
        return;
    const QString block = indentedBlock(selected);
    const qsizetype start = rich->selStart();
    rich->setSelText(block);
    rich->setSelection(start, block.size());
}

void EditCommands::updateEditMenu()
{
    if (QAction *undo = m_ws.action("mnuUndo"))
        undo->setEnabled(m_ws.rich->isUndoAvailable());
    const bool selected = m_ws.rich->selLength() > 0;
    for (const char *name : kSelectionItems)
        if (QAction *a = m_ws.action(name))
            a->setEnabled(selected);
}

void EditCommands::setEditPopup(QMenu *menu)
{
    m_popup = menu ? menu : m_ws.menu("mnuEdit");
}

QMenu *EditCommands::editPopup() const
{
    return m_popup;
}

void EditCommands::showEditPopup(const QPoint &globalPos)
{
    if (!m_popup)
        return;
    updateEditMenu();
    m_popup->popup(globalPos);
}

void EditCommands::onKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_V && mods == Qt::ControlModifier) {
        event->accept();
        if (QAction *item = m_ws.action("mnuPaste"))
            item->trigger();
        else
            paste();
        return;
    }
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier && m_ws.rich->selLength() > 0) {
        event->accept();
        indentSelection();
    }
}

void EditCommands::onMouseUp(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        showEditPopup(QCursor::pos());
}

QString EditCommands::withDocumentLineBreaks(const QString &text) const
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString eol;
    switch (m_ws.rich->lineBreak()) {
    case EditorControl::LineBreak::CrLf: eol = QStringLiteral("\r\n"); break;
    case EditorControl::LineBreak::Lf: eol = QStringLiteral("\n"); break;
    case EditorControl::LineBreak::Cr: eol = QStringLiteral("\r"); break;
    }
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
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
