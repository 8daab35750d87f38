#pragma once

#include "lastsearch.h"

#include <QObject>

class QAction;
class QWidget;

namespace tw {

class EditorControl;

// The Edit menu's search items, as the main window's action table made them.
struct SearchActions
{
    QAction *find = nullptr;
    QAction *findNext = nullptr;
    QAction *replace = nullptr;
};

// The Edit menu's search commands: Find (Shift+F3) and Replace open their dialogs, Find Next (F3)
// repeats the last search. Owns the main window's LastSearch.
class SearchController : public QObject
{
    Q_OBJECT

public:
    // Connects the search items; `window` parents the dialogs.
    SearchController(EditorControl *rich, const SearchActions &actions, QWidget *window, QObject *parent = nullptr);

    LastSearch &lastSearch() { return m_last; }
    // Whether Find Next has something to repeat.
    bool canFindNext() const { return !m_last.text.isEmpty(); }

    void showFind();
    void showReplace();
    // Repeats the last search from the end of the selection; false when nothing was found.
    bool findNext();

signals:
    // The remembered search changed (stored by a dialog, or forgotten after a miss).
    void lastSearchChanged();

private:
    EditorControl *m_rich;
    QWidget *m_window;
    LastSearch m_last;
};

} // namespace tw
