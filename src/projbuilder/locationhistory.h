#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tw {

// The entries of the file view's location box: "Root", one per drive, and the directories
// visited below the current drive, each right after the place it was entered from, so going up
// one level is choosing the entry before.
class LocationHistory
{
public:
    enum Kind { Root, Drive, Path };
    struct Entry
    {
        QString text;
        Kind kind;
    };
    static constexpr char kRootText[] = "Root";

    // The drive level: "Root" (chosen) and the drives.
    void reset(const QStringList &drives);

    const QList<Entry> &entries() const { return m_entries; }
    QStringList texts() const;
    int current() const { return m_current; }
    const Entry &currentEntry() const { return m_entries.at(m_current); }
    int indexOf(const QString &text) const;

    // A directory entered from the current place: the directories after the current entry go,
    // the new one takes their place and becomes current. Answers its index.
    int enter(const QString &path);
    // An entry chosen in the box becomes current; the directories after it go (drives stay).
    void choose(int index);

    // Going up one level from the current entry.
    enum class Up { AlreadyAtTop, DriveLevel, Previous };
    Up up() const;

private:
    void dropPathsAfter(int index);

    QList<Entry> m_entries;
    int m_current = 0;
};

} // namespace tw
