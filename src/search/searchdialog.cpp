/*
 * Builds the modal Find and Replace dialogs on a shared base. The base makes the find combo, the
 * three check boxes and Find Next and Cancel; each subclass lays them out, sets its not-found
 * caption and icon, then calls loadDialog, which fills the histories and puts the editor's
 * selection into the find combo. A search adds its texts to the combos' lists, runs EditorSearch
 * from the selection's end or from the top, and writes text and options into LastSearch before
 * selecting the match. Closing the dialog in any way passes through done, which writes the
 * histories once.
 */
#include "searchdialog.h"

#include "editorsearch.h"
#include "lastsearch.h"
#include "searchhistory.h"

#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "desktop/screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace tw {

namespace {
const QString kNotFound = QStringLiteral("Search string not found.");
const QString kReplaceAllFailed =
    QStringLiteral("There is not enough memory to replace every occurrence. The text was left unchanged.");

// Copies the list entries in order for writing a history; the edit text is not among them unless a
// search added it.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    items.reserve(combo->count());
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

QCheckBox *makeCheck(QWidget *parent, const char *name, const QString &caption, bool ticked)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(ticked);
    return box;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // With autoDefault off, focusing a button does not make it the default, so Enter in a combo
    // always means Find Next.
    button->setAutoDefault(false);
    return button;
}

QLabel *makeLabel(QWidget *parent, const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("Label1"));
    label->setBuddy(buddy);
    return label;
}

// The dialogs keep the client size they were designed with, or grow to what their controls need.
void fixSize(QDialog *dialog, int widthTwips, int heightTwips)
{
    const QSize hint = dialog->sizeHint();
    // Each side takes the larger of the layout's hint and the designed size; the result is fixed,
    // so the dialog cannot be resized.
    dialog->setFixedSize(qMax(hint.width(), TwipsToPixelsX(widthTwips)), qMax(hint.height(), TwipsToPixelsY(heightTwips)));
}
} // namespace

SearchDialog::SearchDialog(EditorControl *rich, LastSearch *last, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_rich(rich), m_last(last)
{
    setModal(true);
    m_combo1 = makeCombo("Combo1");
    // Ticked at first, so the first Find Next of a fresh dialog searches from offset 0.
    m_check3 = makeCheck(this, "Check3", QStringLiteral("Start from top"), true);
    m_check1 = makeCheck(this, "Check1", QStringLiteral("Match Case"), false);
    m_check2 = makeCheck(this, "Check2", QStringLiteral("Match Whole Word"), false);
    m_command2 = makeButton(this, "Command2", QStringLiteral("Find Next"));
    m_command2->setDefault(true);
    m_command6 = makeButton(this, "Command6", QStringLiteral("Cancel"));
    connect(m_command2, &QPushButton::clicked, this, [this] { findNext(); });
    connect(m_command6, &QPushButton::clicked, this, &QDialog::reject);
}

QComboBox *SearchDialog::makeCombo(const char *name)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert); // the searches add to the list themselves
    // addToHistory does its own check; entries loaded from a file keep their duplicates.
    combo->setDuplicatesEnabled(true);
    combo->setCompleter(nullptr); // what is typed is what is searched for
    KeepWholeText(combo->lineEdit()); // a long selection is searched for whole
    // Long histories must not make the dialog measure every entry.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(20);
    // The dialog's eventFilter selects all of the edit's text when it gains focus.
    combo->lineEdit()->installEventFilter(this);
    return combo;
}

void SearchDialog::loadDialog()
{
    if (parentWidget())
        CenterOver(this, parentWidget());
    loadHistories();
    // Set after the histories: adding items to an empty editable combo makes the first entry
    // current, and it would otherwise stand as the find text.
    m_combo1->setEditText(m_rich->selText());
}

void SearchDialog::LoadFindMRU()
{
    m_combo1->addItems(SearchHistory::load(SearchHistory::findHistoryPath()));
}

void SearchDialog::SaveFindMRU()
{
    SearchHistory::save(SearchHistory::findHistoryPath(), comboItems(m_combo1));
}

void SearchDialog::addToHistory(QComboBox *combo, const QString &text)
{
    // MatchFixedString without MatchCaseSensitive compares ignoring case, so "Foo" is not added
    // when "foo" is listed.
    if (text.isEmpty() || combo->findText(text, Qt::MatchFixedString) >= 0)
        return;
    combo->addItem(text);
}

void SearchDialog::updateHistories()
{
    // Only the find combo here; ReplaceDialog adds its replacement combo in its override.
    addToHistory(m_combo1, findText());
}

QString SearchDialog::findText() const
{
    return m_combo1->currentText();
}

bool SearchDialog::findNext()
{
    const QString text = findText();
    if (text.isEmpty())
        return false;
    // Adding to the list must not change the text being searched for.
    updateHistories();
    // The default start is the selection's end, so a match that is already selected is stepped
    // over: a selection at 10 of length 3 gives 13.
    qsizetype start = m_rich->selStart() + m_rich->selLength();
    // Start from top is one-shot: cleared after use so the next Find Next goes on from the match;
    // notFound ticks it again, so the search after a miss starts over at the top.
    if (m_check3->isChecked()) {
        start = 0;
        m_check3->setChecked(false);
    }
    const bool matchCase = m_check1->isChecked();
    const bool wholeWord = m_check2->isChecked();
    const TextMatch match = EditorSearch::find(m_rich, text, start, matchCase, wholeWord);
    // Stored whether or not the search hits, so F3 repeats this search after the dialog closes.
    m_last->text = text;
    m_last->matchCase = matchCase;
    m_last->wholeWord = wholeWord;
    m_last->start = qint32(qMin<qsizetype>(start, INT_MAX));
    // Emitted before the not-found box, so listeners see the new state while it is shown.
    emit searchStored();
    if (!match.found()) {
        notFound();
        return false;
    }
    m_rich->setSelection(match.start, match.length);
    return true;
}

void SearchDialog::notFound()
{
    // Find shows the exclamation icon, Replace the information one, each under its own caption.
    Prompts::instance()->messageBox(kNotFound, Prompts::OkOnly | m_notFoundIcon, m_notFoundCaption);
    m_check3->setChecked(true);
}

void SearchDialog::done(int result)
{
    // done can run more than once (Cancel, close, reject); the flag keeps the histories to one
    // write.
    if (!m_saved) {
        m_saved = true;
        saveHistories();
    }
    QDialog::done(result);
}

bool SearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
            // After the focus event, so that a mouse click does not undo the selection at once.
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
    }
    // The event is passed on, never swallowed.
    return QDialog::eventFilter(watched, event);
}

FindDialog::FindDialog(EditorControl *rich, LastSearch *last, QWidget *parent) : SearchDialog(rich, last, parent)
{
    setObjectName(QStringLiteral("fnd"));
    setWindowTitle(QStringLiteral("Find..."));
    m_notFoundCaption = QStringLiteral("Find..");
    m_notFoundIcon = Prompts::Exclamation;

    auto *grid = new QGridLayout(this);
    grid->addWidget(makeLabel(this, QStringLiteral("Find:"), m_combo1), 0, 0);
    grid->addWidget(m_combo1, 0, 1);
    auto *checks = new QVBoxLayout;
    checks->setSpacing(2);
    for (QCheckBox *box : {m_check3, m_check1, m_check2})
        checks->addWidget(box);
    grid->addLayout(checks, 1, 1, 2, 1);
    grid->addWidget(m_command2, 0, 2);
    grid->addWidget(m_command6, 1, 2, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    fixSize(this, 4560, 1200);
    // loadDialog is called from each subclass constructor, not the base one: inside SearchDialog's
    // constructor the virtual loadHistories would resolve to the base version, and m_combo2 would
    // not exist yet.
    loadDialog();
}

ReplaceDialog::ReplaceDialog(EditorControl *rich, LastSearch *last, QWidget *parent) : SearchDialog(rich, last, parent)
{
    setObjectName(QStringLiteral("frmRep"));
    setWindowTitle(QStringLiteral("Replace..."));
    m_notFoundCaption = QStringLiteral("Replace..");
    m_notFoundIcon = Prompts::Information;
    // Created before the layout and before loadDialog, which fills it through LoadReplaceMRU.
    m_combo2 = makeCombo("Combo2");
    auto *command4 = makeButton(this, "Command4", QStringLiteral("Replace"));
    auto *command5 = makeButton(this, "Command5", QStringLiteral("Replace All"));
    connect(command4, &QPushButton::clicked, this, &ReplaceDialog::replace);
    connect(command5, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);

    auto *grid = new QGridLayout(this);
    grid->addWidget(makeLabel(this, QStringLiteral("Find:"), m_combo1), 0, 0);
    grid->addWidget(m_combo1, 0, 1);
    grid->addWidget(makeLabel(this, QStringLiteral("Replace:"), m_combo2), 1, 0);
    grid->addWidget(m_combo2, 1, 1);
    auto *checks = new QVBoxLayout;
    checks->setSpacing(2);
    for (QCheckBox *box : {m_check3, m_check1, m_check2})
        checks->addWidget(box);
    checks->addStretch();
    grid->addLayout(checks, 2, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {m_command2, m_command6, command4, command5})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 3, 1);
    grid->setColumnStretch(1, 1);
    fixSize(this, 4755, 1635);
    // Tab order follows the listed widgets, top to bottom, then the buttons.
    QWidget *order[] = {m_combo1, m_combo2, m_check3, m_check1, m_check2, m_command2, m_command6, command4, command5};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // Runs before the editTextChanged connection below, so filling the combos does not go through
    // it.
    loadDialog();
    // A changed find text is a new search: it starts at the top again.
    connect(m_combo1, &QComboBox::editTextChanged, this, [this] { m_check3->setChecked(true); });
}

void ReplaceDialog::loadHistories()
{
    LoadFindMRU();
    LoadReplaceMRU();
}

void ReplaceDialog::saveHistories()
{
    SaveFindMRU();
    SaveReplaceMRU();
}

void ReplaceDialog::LoadReplaceMRU()
{
    m_combo2->addItems(SearchHistory::load(SearchHistory::replaceHistoryPath()));
    // Cleared after loading so the first history entry is not offered as the replacement.
    m_combo2->setEditText(QString());
}

void ReplaceDialog::SaveReplaceMRU()
{
    SearchHistory::save(SearchHistory::replaceHistoryPath(), comboItems(m_combo2));
}

void ReplaceDialog::updateHistories()
{
    SearchDialog::updateHistories();
    // addToHistory skips an empty replacement, so replacing with nothing leaves no blank entry.
    addToHistory(m_combo2, m_combo2->currentText());
}

void ReplaceDialog::replace()
{
    const QString text = findText();
    if (text.isEmpty())
        return;
    // With nothing selected, the search runs first; if it selects a match, the check below accepts
    // it and that match is replaced in the same click.
    if (m_rich->selLength() == 0)
        findNext();
    bool same = false;
    if (m_check1->isChecked()) {
        same = m_rich->selText() == text;
        // Deliberately one-shot: an exact comparison is made once, and the following Replaces
        // compare ignoring case until the user ticks the box again.
        m_check1->setChecked(false);
    } else {
        // Without Match Case, the selection is compared ignoring case; an empty selection never
        // matches.
        same = EditorSearch::selectionMatches(m_rich, text, false);
    }
    // Only a matching selection is replaced; either way the search below moves on to the next
    // match.
    if (same)
        m_rich->setSelText(m_combo2->currentText());
    findNext();
}

void ReplaceDialog::replaceAll()
{
    const QString find = findText();
    if (find.isEmpty())
        return;
    // Read before updateHistories, as in findNext.
    const QString replacement = m_combo2->currentText();
    updateHistories();
    // The selection's start rather than its end, so a selected match is itself replaced.
    const qsizetype start = m_check3->isChecked() ? 0 : m_rich->selStart();
    WaitCursor wait;
    // Whole Word is not passed, so Replace All also matches inside words. A negative count means
    // the text could not be built and the editor is unchanged; neither LastSearch nor Start from
    // top is touched.
    if (EditorSearch::replaceAll(m_rich, find, replacement, start, m_check1->isChecked()) < 0) {
        // Success shows nothing; a failure must not look like one.
        wait.restore();
        Prompts::instance()->messageBox(kReplaceAllFailed, Prompts::OkOnly | Prompts::Exclamation,
                                        QStringLiteral("Replace All"));
    }
}

} // namespace tw
