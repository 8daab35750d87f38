/*
 * Wires the Edit menu's Find, Replace and Find Next actions to the search dialogs and to a repeat
 * of the stored search. Each dialog is built on the stack, run modally and given a pointer to the
 * controller's one LastSearch; its searchStored signal is relayed as lastSearchChanged. Find Next
 * reads that state, searches the buffer by bytes from the selection's end and selects the hit, or
 * reports a miss and clears the text so canFindNext turns false.
 */
#include "searchcontroller.h"

#include "editorsearch.h"
#include "searchdialog.h"

#include "platform/editorcontrol.h"
#include "platform/prompts.h"

#include <QAction>

namespace tw {

SearchController::SearchController(EditorControl *rich, const SearchActions &actions, QWidget *window, QObject *parent)
    : QObject(parent), m_rich(rich), m_window(window)
{
    connect(actions.find, &QAction::triggered, this, &SearchController::showFind);
    connect(actions.replace, &QAction::triggered, this, &SearchController::showReplace);
    connect(actions.findNext, &QAction::triggered, this, [this] { findNext(); });
}

void SearchController::showFind()
{
    FindDialog dialog(m_rich, &m_last, m_window);
    connect(&dialog, &SearchDialog::searchStored, this, &SearchController::lastSearchChanged);
    dialog.exec();
}

void SearchController::showReplace()
{
    ReplaceDialog dialog(m_rich, &m_last, m_window);
    connect(&dialog, &SearchDialog::searchStored, this, &SearchController::lastSearchChanged);
    dialog.exec();
}

bool SearchController::findNext()
{
    EditorControl *rich = m_rich;
    // Worked in buffer positions: converting to characters costs time along very long lines.
    const qsizetype from = rich->selByteEnd();
    // The start is recorded even when the text is empty, clamped so a character offset above
    // INT_MAX still fits the qint32 field.
    m_last.start = qint32(qMin<qsizetype>(rich->byteToChar(from), INT_MAX));
    if (m_last.text.isEmpty())
        return false;
    const ByteMatch match = EditorSearch::findBytes(rich, m_last.text, from, m_last.matchCase, m_last.wholeWord);
    if (!match.found()) {
        Prompts::instance()->messageBox(QStringLiteral("Search string not found."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Find.."));
        // Find Next has nothing to repeat until the next search is stored.
        m_last.text.clear();
        emit lastSearchChanged();
        return false;
    }
    // The match is already in bytes, so selecting it needs no conversion back to characters.
    rich->setByteSelection(match.start, match.end);
    return true;
}

} // namespace tw
