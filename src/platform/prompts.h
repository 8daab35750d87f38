#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

class QWidget;

namespace tw {

// Every question the program asks a person: message boxes, the text prompt, file and colour
// dialogs. The program uses the one instance(); tests install one that answers from a script.
class Prompts
{
public:
    // Answers of messageBox.
    enum Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
    // Button sets and icons, added together in `style`.
    enum Style {
        OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5,
        Critical = 16, Question = 32, Exclamation = 48, Information = 64,
        // The second button is the default one (Enter), for questions whose careful answer is No.
        DefaultButton2 = 256
    };

    virtual ~Prompts() = default;

    // A caption left empty shows the program's title.
    virtual int messageBox(const QString &text, int style = OkOnly, const QString &caption = QString()) = 0;
    // A question answered by one of `buttons` (texts of their own); returns the index of the one
    // pressed, `defaultButton` for Enter, and the last one when the box is closed.
    virtual int choice(const QString &text, const QStringList &buttons, int defaultButton, const QString &caption) = 0;
    // False when cancelled.
    virtual bool inputBox(const QString &prompt, const QString &caption, const QString &defaultText,
                          QString *result) = 0;
    // `filter` in the form "Name|*.ext|Other|*.*". An empty answer means cancelled.
    virtual QString openFileName(const QString &caption, const QString &directory, const QString &filter) = 0;
    virtual QString saveFileName(const QString &caption, const QString &directory, const QString &fileName,
                                 const QString &filter) = 0;
    // False when cancelled.
    virtual bool chooseColor(const QColor &initial, QColor *chosen) = 0;

    static Prompts *instance();
    // Takes no ownership; nullptr restores the real dialogs.
    static void setInstance(Prompts *prompts);

    // The window dialogs are centred over when none of the program's windows is active; otherwise
    // they belong to the active one.
    static void setParentWindow(QWidget *window);
    static QWidget *parentWindow();

    static QString programTitle();
    // "Name|*.ext|Other|*.*" in Qt's "Name (*.ext);;Other (*)" form.
    static QString qtFilter(const QString &filter);
};

// The real dialogs.
class QtPrompts : public Prompts
{
public:
    int messageBox(const QString &text, int style, const QString &caption) override;
    int choice(const QString &text, const QStringList &buttons, int defaultButton, const QString &caption) override;
    bool inputBox(const QString &prompt, const QString &caption, const QString &defaultText,
                  QString *result) override;
    QString openFileName(const QString &caption, const QString &directory, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &directory, const QString &fileName,
                         const QString &filter) override;
    bool chooseColor(const QColor &initial, QColor *chosen) override;
};

} // namespace tw
