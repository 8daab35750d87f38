#pragma once

#include <QObject>

class QWidget;

namespace tw {

// Gives each named control and action of `window` its What's-This text from the manual, looked up
// by the window's objectName and the control's; texts set already are kept. Call it once a dialog
// is built (WhatsThisForWindows does that for every window as it is shown).
void applyWhatsThis(QWidget *window);

// Installed on the application: applies the manual's What's-This texts to every window the
// moment it is shown, so each dialog has them without asking.
class WhatsThisForWindows : public QObject
{
    Q_OBJECT

public:
    explicit WhatsThisForWindows(QObject *parent = nullptr);
    ~WhatsThisForWindows() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tw
