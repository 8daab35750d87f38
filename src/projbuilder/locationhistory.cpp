/*
 * Keeps the location box as one flat list: Root, the drives, and the visited directories placed
 * after the entry each one was entered from. m_current marks the chosen entry. enter inserts right
 * after it, choose cuts off the paths after the chosen entry, and up reads only the kind of the
 * current entry.
 */
#include "locationhistory.h"

namespace tw {

void LocationHistory::reset(const QStringList &drives)
{
    m_entries.clear();
    m_entries.append({QLatin1String(kRootText), Root});
    for (const QString &d : drives)
        m_entries.append({d, Drive});
    m_current = 0;
}

QStringList LocationHistory::texts() const
{
    QStringList out;
    for (const Entry &e : m_entries)
        out.append(e.text);
    return out;
}

int LocationHistory::indexOf(const QString &text) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).text == text)
            return i;
    return -1;
}

void LocationHistory::dropPathsAfter(int index)
{
    // Walks backwards so that removals do not shift entries still to be checked. Root and Drive
    // entries are never removed.
    for (int i = int(m_entries.size()) - 1; i > index; --i)
        if (m_entries.at(i).kind == Path)
            m_entries.removeAt(i);
}

int LocationHistory::enter(const QString &path)
{
    dropPathsAfter(m_current);
    // For example, with Root, C:, D: and current at 1 (C:), no path is dropped. The path goes in
    // at index 2, giving Root, C:, path, D:, and current becomes 2.
    m_entries.insert(m_current + 1, {path, Path});
    return ++m_current;
}

void LocationHistory::choose(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_current = index;
    if (m_entries.at(index).kind == Root)
        return;
    dropPathsAfter(index);
}

LocationHistory::Up LocationHistory::up() const
{
    // value with a Root default makes an out-of-range current read as already at the top.
    switch (m_entries.value(m_current, Entry{QString(), Root}).kind) {
    case Root:
        return Up::AlreadyAtTop;
    case Drive:
        return Up::DriveLevel;
    case Path:
        break;
    }
    return Up::Previous;
}

} // namespace tw
