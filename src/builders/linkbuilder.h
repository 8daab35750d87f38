#pragma once

#include <QDialog>

class QLineEdit;

namespace tw {

class EditorControl;

// The "Link Builder": an A element from a URL, link text, name, target and status-bar text,
// put in place of the editor's selection.
class LinkBuilder : public QDialog
{
    Q_OBJECT

public:
    LinkBuilder(EditorControl *rich, const QString &quote, QWidget *owner);

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorControl *m_rich;
    QString m_quote;
    QLineEdit *m_url, *m_text, *m_name, *m_target, *m_status;
};

} // namespace tw
