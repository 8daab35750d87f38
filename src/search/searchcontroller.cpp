#include "searchcontroller.h"

#include "editorsearch.h"
#include "searchdialog.h"

#include "document/workspace.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"

#include <QAction>
#include <QMenu>

namespace tw {

SearchController::SearchController(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws)
{
    if (QAction *find = m_ws.action("mnuFind")) {
        find->setEnabled(true);
        connect(find, &QAction::triggered, this, &SearchController::showFind);
    }
    if (QAction *replace = m_ws.action("mnuReplace")) {
        replace->setEnabled(true);
        connect(replace, &QAction::triggered, this, &SearchController::showReplace);
    }
    if (QAction *next = m_ws.action("mnuFindNext")) {
        next->setEnabled(false);
        connect(next, &QAction::triggered, this, [this] { findNext(); });
    }
    if (QMenu *edit = m_ws.menu("mnuEdit"))
        connect(edit, &QMenu::aboutToShow, this, &SearchController::updateFindNext);
}

void SearchController::updateFindNext()
{
    if (QAction *next = m_ws.action("mnuFindNext"))
        next->setEnabled(!m_last.text.isEmpty());
}

void SearchController::showFind()
{
    FindDialog dialog(m_ws.rich, &m_last, m_ws.window);
    connect(&dialog, &SearchDialog::searchStored, this, &SearchController::updateFindNext);
    dialog.exec();
}

void SearchController::showReplace()
{
    ReplaceDialog dialog(m_ws.rich, &m_last, m_ws.window);
    connect(&dialog, &SearchDialog::searchStored, this, &SearchController::updateFindNext);
    dialog.exec();
}

bool SearchController::findNext()
{
    EditorControl *rich = m_ws.rich;
    // Worked in buffer positions: converting to characters costs time along very long lines.
    const qsizetype from = rich->selByteEnd();
    m_last.start = qint32(qMin<qsizetype>(rich->byteToChar(from), INT_MAX));
    if (m_last.text.isEmpty())
        return false;
    const ByteMatch match = EditorSearch::findBytes(rich, m_last.text, from, m_last.matchCase, m_last.wholeWord);
    if (!match.found()) {
        Prompts::instance()->messageBox(QStringLiteral("Search string not found."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Find.."));
        // Disabled the next time the Edit menu opens.
        m_last.text.clear();
        return false;
    }
    rich->setByteSelection(match.start, match.end);
    return true;
}

} // namespace tw
