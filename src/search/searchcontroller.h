#pragma once

#include "lastsearch.h"

#include <QObject>

namespace tw {

struct Workspace;

// The Edit menu's search commands: Find (Shift+F3) and Replace open their dialogs, Find Next (F3)
// repeats the last search. Owns the main window's LastSearch.
class SearchController : public QObject
{
    Q_OBJECT

public:
    explicit SearchController(Workspace &ws, QObject *parent = nullptr);

    LastSearch &lastSearch() { return m_last; }

    void showFind();
    void showReplace();
    // Repeats the last search from the end of the selection; false when nothing was found.
    bool findNext();

private:
    void updateFindNext();

    Workspace &m_ws;
    LastSearch m_last;
};

} // namespace tw
