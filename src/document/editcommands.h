#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QKeyEvent;
class QMenu;
class QWidget;
class QMouseEvent;
class QPoint;

namespace tw {

class EditorControl;
struct Settings;

// The Edit menu's items that these commands serve, as the main window's action table made them.
struct EditActions
{
    QAction *undo = nullptr;
    QAction *cut = nullptr;
    QAction *copy = nullptr;
    QAction *paste = nullptr;
    QAction *deleteSelection = nullptr;
    QAction *wordWrap = nullptr;
    QAction *selectAll = nullptr;
    QAction *gotoLine = nullptr;
    QAction *upperCase = nullptr;
    QAction *lowerCase = nullptr;
};

// The Edit menu's commands and the editor's own key and mouse handling: undo, the clipboard
// (plain text only), selection, case, word wrap, go to line, inserting a file's text, and
// indenting a block of lines with Tab. Works on the editor through its selection.
class EditCommands : public QObject
{
    Q_OBJECT

public:
    // Connects the Edit menu's actions and the editor's key and mouse signals. `editMenu` is the
    // right-button menu until another is set; `window` parents the dialogs; `settings` records
    // the word-wrap state.
    EditCommands(EditorControl *rich, Settings *settings, const EditActions &actions, QMenu *editMenu,
                 QWidget *window, QObject *parent = nullptr);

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
    // With wrapping on, sets the margin again from the editor's width as it is now, as turning
    // wrapping on does; the start-up's wrap is measured this way once the window has its size.
    void measureWordWrap();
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

    // The menu the right mouse button shows over the editor (the Edit menu until another is set).
    void setEditPopup(QMenu *menu);
    QMenu *editPopup() const;
    void showEditPopup(const QPoint &globalPos);

signals:
    // The right-button menu is about to show: its items' states are due.
    void aboutToShowPopup();

private:
    void onKeyDown(QKeyEvent *event);
    void onMouseUp(QMouseEvent *event);
    void applyWordWrap(bool on);
    // Text as the editor should receive it: line breaks in the document's own form.
    QString withDocumentLineBreaks(const QString &text) const;

    EditorControl *m_rich;
    Settings *m_settings;
    EditActions m_actions;
    QMenu *m_editMenu;
    QWidget *m_window;
    QPointer<QMenu> m_popup;
};

} // namespace tw
