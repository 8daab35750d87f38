#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPoint;

namespace tw {

struct Workspace;

// The Edit menu's commands and the editor's own key and mouse handling: undo, the clipboard
// (plain text only), selection, case, word wrap, go to line, inserting a file's text, and
// indenting a block of lines with Tab. Works on the workspace's editor through its selection.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    // Connects the Edit menu's actions and the editor's key and mouse signals.
    explicit EditCommands(Workspace &workspace, QObject *parent = nullptr);

    void undo();
    void cut();
    void copy();
    // Replaces the selection with the clipboard's plain text; an empty clipboard changes nothing.
    void paste();
    void deleteSelection();
    void selectAll();
    void upperCase();
    void lowerCase();
    // Flips wrapping, taking the item's check mark as the current state, and records it in the
    // "WordWrap" setting.
    void wordWrap();
    // Shows the "Goto Line" dialog modally.
    void gotoLine();
    // Replaces the selection with the text of the file at `path` (the project pane's seam). False,
    // with the editor unchanged, when the file cannot be read.
    bool insertFile(const QString &path);
    // Block indent: replaces a non-empty selection with a Tab, the selected text, and a Tab after
    // each line break inside it, and selects the result.
    void indentSelection();

    // A Tab before `text` and after every line break in it but a final one. CR LF, LF and a lone
    // CR each count as one line break.
    static QString indentedBlock(const QString &text);

    // Enabled states of the Edit menu's items; run when the menu opens and before the popup shows.
    void updateEditMenu();
    // The menu the right mouse button shows over the editor (the Edit menu until another is set).
    void setEditPopup(QMenu *menu);
    QMenu *editPopup() const;
    void showEditPopup(const QPoint &globalPos);

private:
    void onKeyDown(QKeyEvent *event);
    void onMouseUp(QMouseEvent *event);
    void applyWordWrap(bool on);
    // Text as the editor should receive it: line breaks in the document's own form.
    QString withDocumentLineBreaks(const QString &text) const;

    Workspace &m_ws;
    QPointer<QMenu> m_popup;
};

} // namespace tw
