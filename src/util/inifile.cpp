/*
 * Keeps an INI file as the lines it was read from, so a save writes back every comment, blank line
 * and untouched key as it was. load() splits the text into the lines before the first header (the
 * preamble) and one Section per distinct header name. Each line keeps its raw text and, for key
 * lines, the trimmed key and the unquoted value. Section and key lookups go through lower-cased
 * hash indexes that hold list positions, so any edit that shifts lines or sections must rebuild
 * the matching index. setValue() rebuilds a key line's raw text from the key and the quoted value,
 * and save() writes every line back with CR LF.
 */
#include "inifile.h"

#include "textcodec.h"
#include "utility.h"

#include <QFile>
#include <QFileInfo>

namespace tw {

namespace {
QString unquote(const QString &v)
{
    // Takes off exactly one pair, and only when both ends hold the same quote character: "x" gives
    // x, while 'x" and a lone quote come back unchanged.
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\''))
        && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// The reader trims blanks and takes off one pair of quotes; a value they would change is put in
// quotes, which they take off again.
QString quoted(const QString &value)
{
    if (value.isEmpty())
        return value;
    // A value that starts or ends with a blank, or one already wrapped in a matching pair such as
    // 'x', is wrapped in double quotes; on reading, trimming and one unquote give back the blank,
    // or the 'x' with its own quotes.
    if (value.front().isSpace() || value.back().isSpace() || unquote(value) != value)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}
} // namespace

IniFile::IniFile(const QString &path) : m_path(path) {}

bool IniFile::load(QString *errorString)
{
    // Clears first, so a missing file or a failed load leaves an empty store rather than the
    // previous content.
    m_preamble.clear();
    m_sections.clear();
    m_sectionIndex.clear();
    const QFileInfo info(m_path);
    // A missing file is an empty store, and a later save creates it.
    if (!info.exists())
        return true;
    if (!info.isFile()) { // a folder, pipe or device: opening a pipe would wait for a writer
        if (errorString)
            *errorString = QStringLiteral("It is not a file.");
        return false;
    }
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (errorString)
            *errorString = f.errorString();
        return false;
    }
    // Decoded as UTF-8 when the bytes are valid UTF-8, else as 8-bit text; save() always writes
    // UTF-8.
    const QString text = TextCodec::decodeDataFile(f.readAll());
    Section *current = nullptr;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        const QString raw = text.mid(pos, end - pos);
        pos = end;
        // CR LF, a lone LF and a lone CR each end one line; LF followed by CR counts as two breaks
        // and leaves an empty line between them.
        if (pos < n && text.at(pos) == QLatin1Char('\r'))
            ++pos;
        if (pos < n && text.at(pos) == QLatin1Char('\n'))
            ++pos; // LF alone, or the LF of CR LF

        const QString t = raw.trimmed();
        // Any trimmed line that opens with '[' and holds a ']' is a header; the name is the
        // trimmed text between the '[' and the first ']', and text after the ']' is dropped.
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            Section s;
            s.name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
            const QString lower = s.name.toLower();
            if (m_sectionIndex.contains(lower)) {
                current = &m_sections[m_sectionIndex.value(lower)];
                continue; // a repeated header continues the first section of that name
            }
            m_sections.append(s);
            m_sectionIndex.insert(lower, m_sections.size() - 1);
            current = &m_sections.last();
            continue;
        }
        Line line{raw, {}, {}};
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        // A line starting with ';' or '=' holds no key, and neither does a line whose text before
        // the '=' trims to nothing; such lines keep only their raw text.
        if (eq > 0 && !t.startsWith(QLatin1Char(';'))) {
            line.key = raw.left(eq).trimmed();
            line.value = unquote(raw.mid(eq + 1).trimmed());
        }
        if (current) {
            current->lines.append(line);
            // Only the first line of a key is indexed, so a later duplicate of that key in the
            // section is never read.
            if (!line.key.isEmpty() && !current->index.contains(line.key.toLower()))
                current->index.insert(line.key.toLower(), current->lines.size() - 1);
        } else {
            // Lines before the first header belong to no section and are written back first.
            m_preamble.append(line);
        }
    }
    return true;
}

bool IniFile::save(QString *errorString) const
{
    QString out;
    // Headers are rebuilt from the stored name, so repeated headers come out as one section and
    // text after a ']' is not kept; every line, the last included, ends in CR LF.
    for (const Line &l : m_preamble)
        out += l.raw + QLatin1String("\r\n");
    for (const Section &s : m_sections) {
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Line &l : s.lines)
            out += l.raw + QLatin1String("\r\n");
    }
    // Written as UTF-8 through WriteFileBytes, which hands the bytes to SaveFileContents.
    return WriteFileBytes(m_path, out.toUtf8(), errorString);
}

const IniFile::Line *IniFile::find(const QString &section, const QString &key) const
{
    // Both names are compared lower-cased, so section Main with key Width and section MAIN with
    // key width find the same line.
    const auto s = m_sectionIndex.constFind(section.toLower());
    if (s == m_sectionIndex.constEnd())
        return nullptr;
    const Section &sec = m_sections.at(*s);
    const auto l = sec.index.constFind(key.toLower());
    if (l == sec.index.constEnd())
        return nullptr;
    return &sec.lines.at(*l);
}

QString IniFile::value(const QString &section, const QString &key) const
{
    // Cut to kMaxValueLength characters; a missing key gives an empty string.
    return fullValue(section, key).left(kMaxValueLength);
}

QString IniFile::fullValue(const QString &section, const QString &key) const
{
    const Line *l = find(section, key);
    return l ? l->value : QString();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

bool IniFile::canStore(const QString &section, const QString &key, const QString &value)
{
    // A name the reader would trim, split or take for something else would name another entry.
    if (hasLineBreak(section) || section.contains(QLatin1Char(']')) || section.trimmed() != section)
        return false;
    // A key holding '=' would be split there on reading, and one starting with '[' or ';' could be
    // read back as a header or a comment.
    if (key.isEmpty() || hasLineBreak(key) || key.contains(QLatin1Char('=')) || key.trimmed() != key
        || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')))
        return false;
    // quoted() handles blanks and quotes in a value; only a line break cannot be stored.
    return !hasLineBreak(value);
}

bool IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (!canStore(section, key, value))
        return false;
    // An unknown section is appended at the end of the file, under the name as given.
    const QString lower = section.toLower();
    if (!m_sectionIndex.contains(lower)) {
        Section s;
        s.name = section;
        m_sections.append(s);
        m_sectionIndex.insert(lower, m_sections.size() - 1);
    }
    Section &sec = m_sections[m_sectionIndex.value(lower)];
    // The raw text is rebuilt from the key and the value, so the old line's spacing is not kept.
    const Line line{key + QLatin1Char('=') + quoted(value), key, value};
    const auto at = sec.index.constFind(key.toLower());
    if (at != sec.index.constEnd()) {
        // Replaces the first line of the key, which is the one find() reads.
        sec.lines[*at] = line;
        return true;
    }
    // New keys go after the section's last key, before trailing blank lines.
    qsizetype insertAt = sec.lines.size();
    // Example: lines a=1, blank, blank put the new key at position 1, ahead of both blanks; the
    // later lines shift, so the whole index is rebuilt.
    while (insertAt > 0 && sec.lines.at(insertAt - 1).raw.trimmed().isEmpty())
        --insertAt;
    if (insertAt == sec.lines.size()) {
        sec.lines.append(line);
        sec.index.insert(key.toLower(), sec.lines.size() - 1);
    } else {
        sec.lines.insert(insertAt, line);
        reindex(sec);
    }
    return true;
}

void IniFile::reindex(Section &s)
{
    // Positions shift after an insert or a removal, so the index is built anew, keeping the first
    // line of each key as load() does.
    s.index.clear();
    for (qsizetype i = 0; i < s.lines.size(); ++i)
        if (!s.lines.at(i).key.isEmpty() && !s.index.contains(s.lines.at(i).key.toLower()))
            s.index.insert(s.lines.at(i).key.toLower(), i);
}

void IniFile::removeKey(const QString &section, const QString &key)
{
    const auto s = m_sectionIndex.constFind(section.toLower());
    if (s == m_sectionIndex.constEnd())
        return;
    Section &sec = m_sections[*s];
    const QString lower = key.toLower();
    // Drops every line of the key, duplicates included, then rebuilds the index for the shifted
    // lines.
    sec.lines.removeIf([&](const Line &l) { return !l.key.isEmpty() && l.key.toLower() == lower; });
    reindex(sec);
}

void IniFile::removeSection(const QString &section)
{
    const auto s = m_sectionIndex.constFind(section.toLower());
    if (s == m_sectionIndex.constEnd())
        return;
    // Removing a section moves every later section down one place, so the whole section index is
    // rebuilt.
    m_sections.removeAt(*s);
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(m_sections.at(i).name.toLower(), i);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    const auto s = m_sectionIndex.constFind(section.toLower());
    if (s == m_sectionIndex.constEnd())
        return names;
    for (const Line &l : m_sections.at(*s).lines)
        if (!l.key.isEmpty())
            names << l.key;
    return names;
}

QString IniRead(const QString &section, const QString &key, const QString &file)
{
    IniFile ini(file);
    // A failed load is ignored; the store then stays empty and the answer is an empty string.
    ini.load();
    return ini.value(section, key);
}

bool IniWrite(const QString &section, const QString &key, const QString &value, const QString &file)
{
    IniFile ini(file);
    // A file that cannot be read is not written, so its other sections are never replaced by this
    // one key.
    if (!ini.load())
        return false;
    return ini.setValue(section, key, value) && ini.save();
}

} // namespace tw
