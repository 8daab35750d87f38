#pragma once

#include <QDialog>

class QLineEdit;
class QScrollBar;

namespace tw {

class EditorControl;

// The "Goto Line" dialog: a line number (the first line is 0) in `Text1`, which takes digits only,
// kept in step with the spin bar `VScroll1`; OK selects that whole line in the editor.
class GoToLine : public QDialog
{
    Q_OBJECT

public:
    GoToLine(EditorControl *rich, QWidget *owner);

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onScrolled(int value);
    void onTextChanged(const QString &text);

    EditorControl *m_rich;
    QLineEdit *m_text;
    QScrollBar *m_scroll;
};

} // namespace tw
