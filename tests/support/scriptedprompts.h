#pragma once

#include "platform/prompts.h"

#include <QList>
#include <QStringList>

#include <ostream>

namespace tw::test {

// Answers the program's questions from a script, and records what was asked.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked {
        QString kind; // "message", "choice", "input", "open", "save", "colour"
        QString text;
        int style = 0;
        QString caption;
        friend bool operator==(const Asked &, const Asked &) = default;
    };
    // A message box as it should have been asked, to compare with `asked`.
    static Asked message(const QString &text, const QString &caption, int style)
    {
        return {QStringLiteral("message"), text, style, caption};
    }

    // Queue the next answers, in the order they will be asked for. A message box with only an OK
    // button needs no queued answer.
    void answerMessage(int answer) { m_messages.append(answer); }
    void answerInput(const QString &text, bool ok = true) { m_inputs.append({text, ok}); }
    void answerFile(const QString &path) { m_files.append(path); } // empty = cancel
    void answerColour(const QColor &colour) { m_colours.append(colour); } // invalid = cancel

    QList<Asked> asked;
    // The last message box's text, or empty.
    QString lastMessage() const;
    QStringList unused() const;
    void clear();

    int messageBox(const QString &text, int style, const QString &caption) override;
    // Answered from the message answers' queue, as the index of the button.
    int choice(const QString &text, const QStringList &buttons, int defaultButton, const QString &caption) override;
    bool inputBox(const QString &prompt, const QString &caption, const QString &defaultText,
                  QString *result) override;
    QString openFileName(const QString &caption, const QString &directory, const QString &filter) override;
    QString saveFileName(const QString &caption, const QString &directory, const QString &fileName,
                         const QString &filter) override;
    bool chooseColor(const QColor &initial, QColor *chosen) override;

private:
    QList<int> m_messages;
    QList<QPair<QString, bool>> m_inputs;
    QStringList m_files;
    QList<QColor> m_colours;
};

// Shown by a failing comparison.
void PrintTo(const ScriptedPrompts::Asked &asked, std::ostream *out);

} // namespace tw::test
