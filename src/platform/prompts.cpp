/*
 * Routes every question put to a person through one Prompts object: instance() returns a
 * replacement installed with setInstance, or else a QtPrompts made on first use. The static
 * helpers supply what every dialog shares: the owner window, the default title, and the conversion
 * of "Name|pattern" filters into Qt's form. QtPrompts turns the numeric style codes into
 * QMessageBox standard buttons and icons, and turns the clicked button back into an Answer code.
 * Its other methods wrap the Qt input, file and colour dialogs, and each of them opens over
 * parentWindow().
 */
#include "prompts.h"

#include "desktop/screen.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace tw {

namespace {
// Set by setInstance and not owned here, so an installed object must outlive its use or be reset
// with nullptr.
Prompts *g_instance = nullptr;
// A QPointer, so a registered window that has been destroyed reads as null instead of leaving a
// dangling pointer.
QPointer<QWidget> g_parent;
} // namespace

Prompts *Prompts::instance()
{
    // A function-local static, so it is built on the first call and lives until the program exits.
    // It is returned only while no replacement is installed.
    static QtPrompts real;
    return g_instance ? g_instance : &real;
}

void Prompts::setInstance(Prompts *prompts)
{
    g_instance = prompts;
}

void Prompts::setParentWindow(QWidget *window)
{
    g_parent = window;
}

QWidget *Prompts::parentWindow()
{
    // The window the person is working in owns the question, the publisher's say: a window manager
    // that raises a box together with its owner would otherwise raise the main window and leave
    // the asking window buried behind it.
    QWidget *active = QApplication::activeWindow();
    // When no window is active, this falls back to the registered window. That can be null when
    // none was registered or it was destroyed, and the dialog then has no owner.
    return active && active->isVisible() ? active : g_parent.data();
}

QString Prompts::programTitle()
{
    return QStringLiteral("Tagwright");
}

QString Prompts::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Names and patterns come in pairs, so a trailing name without patterns is dropped.
    // "HTML|*.htm;*.html|All|*.*" splits into four parts and gives "HTML (*.htm *.html);;All (*)".
    // An empty filter splits into one part, the loop never runs, and the result is empty.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        out << parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

int QtPrompts::messageBox(const QString &text, int style, const QString &caption)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(caption.isEmpty() ? programTitle() : caption);
    // Messages name files and tags: "<b>" in them is text, never formatting.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // Bits 16 to 64 choose the icon and the low nibble chooses the buttons.
    // YesNo|Question|DefaultButton2 is 292: 292 & 0x70 is 32 (Question), and 292 & 0x0F is 4
    // (YesNo).
    switch (style & 0x70) {
    case Critical: box.setIcon(QMessageBox::Critical); break;
    case Question: box.setIcon(QMessageBox::Question); break;
    case Exclamation: box.setIcon(QMessageBox::Warning); break;
    case Information: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Each Qt button is paired with its Answer code. The list order decides which button is
    // "second" for DefaultButton2 and which is last for the fallback answer.
    struct B { QMessageBox::StandardButton button; int answer; };
    QList<B> buttons;
    switch (style & 0x0F) {
    case OkCancel: buttons = {{QMessageBox::Ok, Ok}, {QMessageBox::Cancel, Cancel}}; break;
    case AbortRetryIgnore:
        buttons = {{QMessageBox::Abort, Abort}, {QMessageBox::Retry, Retry}, {QMessageBox::Ignore, Ignore}};
        break;
    case YesNoCancel: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}, {QMessageBox::Cancel, Cancel}}; break;
    case YesNo: buttons = {{QMessageBox::Yes, Yes}, {QMessageBox::No, No}}; break;
    case RetryCancel: buttons = {{QMessageBox::Retry, Retry}, {QMessageBox::Cancel, Cancel}}; break;
    // Covers OkOnly and any unknown set value from 6 to 15.
    default: buttons = {{QMessageBox::Ok, Ok}}; break;
    }
    QMessageBox::StandardButtons set;
    for (const B &b : buttons)
        set |= b.button;
    box.setStandardButtons(set);
    // With YesNo|DefaultButton2 the default is No. With a one-button set the flag is ignored.
    box.setDefaultButton((style & DefaultButton2) && buttons.size() > 1 ? buttons.at(1).button : buttons.first().button);
    // Escape prefers Cancel and then No. AbortRetryIgnore and OkOnly get no escape button.
    if (set & QMessageBox::Cancel)
        box.setEscapeButton(QMessageBox::Cancel);
    else if (set & QMessageBox::No)
        box.setEscapeButton(QMessageBox::No);
    // exec() returns the standard-button value of the button pressed, and the loop below maps it
    // back.
    const auto clicked = QMessageBox::StandardButton(box.exec());
    for (const B &b : buttons)
        if (b.button == clicked)
            return b.answer;
    // When nothing listed matches, the answer is Cancel if Cancel was offered, else the last
    // button: Ignore for AbortRetryIgnore, Ok for OkOnly.
    return (set & QMessageBox::Cancel) ? Cancel : buttons.last().answer;
}

int QtPrompts::choice(const QString &text, const QStringList &buttons, int defaultButton, const QString &caption)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(caption.isEmpty() ? programTitle() : caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QList<QAbstractButton *> made;
    for (const QString &label : buttons)
        made << box.addButton(label, QMessageBox::AcceptRole);
    // With no labels no box is shown, and the caller gets -1.
    if (made.isEmpty())
        return -1;
    if (defaultButton >= 0 && defaultButton < made.size())
        box.setDefaultButton(qobject_cast<QPushButton *>(made.at(defaultButton)));
    box.setEscapeButton(made.last());
    box.exec();
    const qsizetype pressed = made.indexOf(box.clickedButton());
    // A close that matches none of the buttons gives index -1 from indexOf, which becomes the last
    // index, e.g. 2 for three buttons.
    return pressed >= 0 ? int(pressed) : int(made.size() - 1);
}

bool QtPrompts::inputBox(const QString &prompt, const QString &caption, const QString &defaultText,
                         QString *result)
{
    // A label breaks lines only at line feeds; prompts may break theirs with a carriage return.
    QString shown = prompt;
    // CR LF is replaced first so that the pair becomes one line feed, not two; lone CRs follow.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // On the heap and watched, as the owner may go while the dialog runs.
    QPointer<QInputDialog> dialog = new QInputDialog(parentWindow());
    dialog->setWindowTitle(caption.isEmpty() ? programTitle() : caption);
    dialog->setLabelText(shown);
    dialog->setInputMode(QInputDialog::TextInput);
    if (auto *box = dialog->findChild<QLineEdit *>())
        KeepWholeText(box);
    dialog->setTextValue(defaultText);
    // The QPointer is tested after exec: if the owner took the dialog down while it ran, the
    // answer counts as cancelled and textValue is never read from a deleted object.
    const bool ok = dialog->exec() == QDialog::Accepted && dialog;
    if (ok && result)
        *result = dialog->textValue();
    // Deleting through a null QPointer does nothing, so this also covers the case where the dialog
    // was already destroyed.
    delete dialog;
    return ok;
}

QString QtPrompts::openFileName(const QString &caption, const QString &directory, const QString &filter)
{
    // Returns an empty string when the person cancels.
    return QFileDialog::getOpenFileName(parentWindow(), caption.isEmpty() ? QStringLiteral("Open") : caption,
                                        directory, qtFilter(filter));
}

QString QtPrompts::saveFileName(const QString &caption, const QString &directory, const QString &fileName,
                                const QString &filter)
{
    QString start = fileName;
    // A bare name starts in the directory; on Linux a backslash is part of a name, not a separator.
    if (!directory.isEmpty() && QFileInfo(fileName).isRelative() && !fileName.contains(QLatin1Char('/')))
        start = QDir(directory).filePath(fileName);
    // Overwriting an existing file is confirmed by the dialog itself.
    return QFileDialog::getSaveFileName(parentWindow(), caption.isEmpty() ? QStringLiteral("Save As") : caption,
                                        start, qtFilter(filter));
}

bool QtPrompts::chooseColor(const QColor &initial, QColor *chosen)
{
    // getColor returns an invalid colour when cancelled.
    const QColor c = QColorDialog::getColor(initial, parentWindow());
    if (!c.isValid())
        return false;
    // A null `chosen` is allowed; the true result still reports that a colour was picked.
    if (chosen)
        *chosen = c;
    return true;
}

} // namespace tw
