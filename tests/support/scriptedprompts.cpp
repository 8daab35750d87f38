/*
 * Answers the program's dialogs for tests. Each dialog call first appends an Asked record, then
 * takes the next answer from its queue. Message boxes and choices share one integer queue; inputs,
 * files and colours each have their own. An empty queue means the test did not expect the dialog:
 * a googletest failure is added and a cancelling answer returned, except for OK-only message
 * boxes, which pass unremarked. unused() lists answers that were never taken.
 */
#include "scriptedprompts.h"

#include <gtest/gtest.h>

namespace tw::test {

QString ScriptedPrompts::lastMessage() const
{
    // Searches from the end so the latest message box wins; other kinds of dialog are passed over.
    for (auto it = asked.crbegin(); it != asked.crend(); ++it)
        if (it->kind == QLatin1String("message"))
            return it->text;
    return QString();
}

QStringList ScriptedPrompts::unused() const
{
    QStringList out;
    // Each leftover answer is labelled with its kind so a failure message shows which queue still
    // held it.
    for (int m : m_messages)
        out << QStringLiteral("message %1").arg(m);
    for (const auto &i : m_inputs)
        out << QStringLiteral("input '%1'").arg(i.first);
    for (const QString &f : m_files)
        out << QStringLiteral("file '%1'").arg(f);
    for (const QColor &c : m_colours)
        out << QStringLiteral("colour %1").arg(c.name());
    return out;
}

void ScriptedPrompts::clear()
{
    // Clears the record of what was asked as well as all four queues.
    asked.clear();
    m_messages.clear();
    m_inputs.clear();
    m_files.clear();
    m_colours.clear();
}

int ScriptedPrompts::messageBox(const QString &text, int style, const QString &caption)
{
    asked.append({QStringLiteral("message"), text, style, caption});
    // The low four bits of the style choose the buttons. A queued answer is still taken for an
    // OK-only box when one is waiting, so a test that queues too much sees it consumed here.
    if (m_messages.isEmpty() && (style & 0x0F) == OkOnly)
        return Ok; // a notice with nothing to choose
    if (m_messages.isEmpty()) {
        // An unexpected question: answer as a cautious person would (OK, or Cancel where offered).
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        const int buttons = style & 0x0F;
        // YesNo gets No; every other button set except OkOnly gets Cancel.
        return buttons == OkOnly ? Ok : buttons == YesNo ? No : Cancel;
    }
    return m_messages.takeFirst();
}

int ScriptedPrompts::choice(const QString &text, const QStringList &buttons, int defaultButton, const QString &caption)
{
    // The default button index is recorded in the style field of the record.
    asked.append({QStringLiteral("choice"), text, defaultButton, caption});
    if (m_messages.isEmpty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString() << " (" << buttons.join(QLatin1Char('/')).toStdString() << ")";
        // Falls back to the last button's index, which is -1 for an empty button list.
        return int(buttons.size()) - 1;
    }
    return m_messages.takeFirst();
}

bool ScriptedPrompts::inputBox(const QString &prompt, const QString &caption, const QString &, QString *result)
{
    asked.append({QStringLiteral("input"), prompt, 0, caption});
    if (m_inputs.isEmpty()) {
        ADD_FAILURE() << "unexpected input box: " << prompt.toStdString();
        return false;
    }
    const auto a = m_inputs.takeFirst();
    // A queued answer with ok false leaves `result` untouched and reports cancel.
    if (a.second && result)
        *result = a.first;
    return a.second;
}

QString ScriptedPrompts::openFileName(const QString &caption, const QString &directory, const QString &)
{
    // Open dialogs record the directory as text. Save dialogs record the file name and join
    // caption and directory with '|'.
    asked.append({QStringLiteral("open"), directory, 0, caption});
    if (m_files.isEmpty()) {
        ADD_FAILURE() << "unexpected open dialog";
        return QString();
    }
    return m_files.takeFirst();
}

QString ScriptedPrompts::saveFileName(const QString &caption, const QString &directory, const QString &fileName,
                                      const QString &)
{
    asked.append({QStringLiteral("save"), fileName, 0, caption + QLatin1Char('|') + directory});
    if (m_files.isEmpty()) {
        ADD_FAILURE() << "unexpected save dialog";
        return QString();
    }
    return m_files.takeFirst();
}

bool ScriptedPrompts::chooseColor(const QColor &initial, QColor *chosen)
{
    asked.append({QStringLiteral("colour"), initial.name(), 0, QString()});
    if (m_colours.isEmpty()) {
        ADD_FAILURE() << "unexpected colour dialog";
        return false;
    }
    const QColor c = m_colours.takeFirst();
    // A queued invalid colour means cancel; `chosen` is then left as it was.
    if (!c.isValid())
        return false;
    if (chosen)
        *chosen = c;
    return true;
}

// googletest finds this by argument-dependent lookup when it prints Asked values in a failed
// comparison.
void PrintTo(const ScriptedPrompts::Asked &asked, std::ostream *out)
{
    *out << asked.kind.toStdString() << " \"" << asked.text.toStdString() << "\", caption \""
         << asked.caption.toStdString() << "\", style " << asked.style;
}

} // namespace tw::test
