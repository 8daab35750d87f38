#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tw {

class EditorControl;
struct LastSearch;

// What the Find and Replace dialogs share: the find combo with its history, the three check boxes,
// Find Next and Cancel. Each search stores its text and options into the main window's LastSearch,
// so Find Next (F3) repeats it after the dialog has closed.
class SearchDialog : public QDialog
{
    Q_OBJECT

public:
    // Runs the dialog's Find Next; false when nothing was found (or the find text is empty).
    bool findNext();

signals:
    // A search text and its options were stored into LastSearch.
    void searchStored();

protected:
    SearchDialog(EditorControl *rich, LastSearch *last, QWidget *parent);

    // Fills the find combo from its history and with the editor's selection; centres the dialog.
    void loadDialog();
    void LoadFindMRU();
    void SaveFindMRU();
    // Adds the texts of the combos a search uses to their lists.
    virtual void updateHistories();
    virtual void loadHistories() { LoadFindMRU(); }
    virtual void saveHistories() { SaveFindMRU(); }
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Appends `text` to the combo's list unless the list holds it already, ignoring letter case.
    static void addToHistory(QComboBox *combo, const QString &text);
    QComboBox *makeCombo(const char *name);
    QString findText() const;
    void notFound();

    EditorControl *m_rich;
    LastSearch *m_last;
    QComboBox *m_combo1 = nullptr;
    QCheckBox *m_check3 = nullptr; // Start from top
    QCheckBox *m_check1 = nullptr; // Match Case
    QCheckBox *m_check2 = nullptr; // Match Whole Word
    QPushButton *m_command2 = nullptr; // Find Next
    QPushButton *m_command6 = nullptr; // Cancel
    QString m_notFoundCaption;
    int m_notFoundIcon = 0;
    bool m_saved = false;
};

// The Find dialog `fnd`.
class FindDialog : public SearchDialog
{
    Q_OBJECT

public:
    FindDialog(EditorControl *rich, LastSearch *last, QWidget *parent = nullptr);
};

// The Replace dialog `frmRep`.
class ReplaceDialog : public SearchDialog
{
    Q_OBJECT

public:
    ReplaceDialog(EditorControl *rich, LastSearch *last, QWidget *parent = nullptr);

    void replace();
    void replaceAll();

protected:
    void updateHistories() override;
    void loadHistories() override;
    void saveHistories() override;
    void LoadReplaceMRU();
    void SaveReplaceMRU();

private:
    QComboBox *m_combo2 = nullptr;
};

} // namespace tw
