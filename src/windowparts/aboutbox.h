#pragma once

#include "aboutinfo.h"

#include <QDialog>

class QLabel;

namespace tw {

// The about box: the program's name, version and maker, and its support address, which opens the
// desktop's mail program on a click. Shown modally, centred on the screen.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(const AboutInfo &info, QWidget *parent = nullptr);

    // Opens a new mail to the support address; when no mail program answers, says where to write.
    void sendMail();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AboutInfo m_info;
    QLabel *m_address = nullptr;
};

} // namespace tw
