#pragma once

#include <QWidget>

class QTextBrowser;

namespace tw {

// The window that shows the user's manual; it stays open beside the main window.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *owner = nullptr);

    // Shows the contents page and brings the window to the front.
    void showContents();
    QTextBrowser *browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};

} // namespace tw
