/*
 * Holds the options dialog's data rules apart from its widgets. TemplateFile reads the new-file
 * template, noting whether it held non-ASCII UTF-8, and turns edited text back into bytes in a
 * matching encoding. CustomTagList is the Custom Tags page's working copy: load fills it through
 * CustomTagFile, the page changes it with insert, update and remove, and save writes the entries
 * and any unparsed trailing lines back as one file. FileTypes converts the space-separated
 * association string to list entries and back and checks typed extensions. PublishCheck checks the
 * port and remote directory before they are stored.
 */
#include "optionsdata.h"

#include "platform/apppaths.h"
#include "util/textcodec.h"
#include "util/utility.h"

#include <algorithm>

namespace tw {

namespace TemplateFile {

QString path()
{
    return AppPaths::dataFile(QStringLiteral("autotag.tws"));
}

QByteArray bytesFor(const QString &text, bool asUtf8)
{
    // "a\r\nb\r\n\r\n" is cut to "a\r\nb" and written as "a\r\nb\r\n". Empty text gives just
    // "\r\n".
    qsizetype end = text.size();
    while (end > 0 && (text.at(end - 1) == QLatin1Char('\r') || text.at(end - 1) == QLatin1Char('\n')))
        --end;
    const QString body = text.left(end);
    // With `asUtf8` the 8-bit attempt is skipped, so a UTF-8 file stays UTF-8 even when its text
    // would now fit in 8 bits.
    if (!asUtf8) {
        bool ok = true;
        const QByteArray bytes = TextCodec::encode8Bit(body, &ok);
        if (ok)
            return bytes + "\r\n";
    }
    // A character the 8-bit table has no byte for: never turned into "?".
    return body.toUtf8() + "\r\n";
}

bool read(const QString &filePath, QString *text, bool *wasUtf8)
{
    // Outputs are cleared first, so a failed read leaves empty text and false.
    text->clear();
    *wasUtf8 = false;
    QByteArray bytes;
    if (!ReadTextFile(filePath, &bytes))
        return false;
    // Read as new documents read it: valid UTF-8 as UTF-8, anything else as 8-bit text.
    const bool utf8 = TextCodec::isValidUtf8(bytes);
    // Pure ASCII is valid UTF-8 too, but it is reported as not UTF-8. A template of only ASCII
    // bytes is therefore saved as 8-bit unless later edits need more.
    bool ascii = true;
    for (char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    *wasUtf8 = utf8 && !ascii;
    *text = TextCodec::decodeDataFile(bytes);
    return true;
}

} // namespace TemplateFile

void CustomTagList::load(const QString &filePath)
{
    // All three members are reset, so loading twice does not mix files or add up the dropped
    // count.
    m_entries.clear();
    m_keptLines.clear();
    m_droppedDuplicates = 0;
    const QStringList lines = CustomTagFile::readLines(filePath);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        CustomTag tag;
        // From the first line that does not parse, every remaining line, parseable or not, goes to
        // m_keptLines untouched.
        if (!CustomTagFile::parseLine(lines[i], &tag)) {
            // Editing stops here, but what the file holds is not thrown away at the next write.
            m_keptLines = lines.mid(i);
            break;
        }
        // Because the comparison ignores case, "Bold" after "bold" is counted and skipped, and the
        // first spelling wins.
        if (indexOf(tag.name) >= 0) {
            ++m_droppedDuplicates;
            continue;
        }
        m_entries.append(tag); // the lines come sorted already
    }
}

QByteArray CustomTagList::fileBytes() const
{
    QByteArray bytes;
    bool eightBit = true;
    for (const CustomTag &tag : m_entries) {
        QByteArray line;
        // The first pass tries an all-8-bit file. Any entry formatLine refuses, or any kept line
        // with a character the 8-bit table lacks, switches the whole file to UTF-8.
        if (!CustomTagFile::formatLine(tag, &line)) {
            eightBit = false;
            break;
        }
        bytes += line;
    }
    for (const QString &line : m_keptLines) {
        if (!eightBit)
            break;
        bool ok = true;
        bytes += TextCodec::encode8Bit(line, &ok) + "\r\n";
        eightBit = ok;
    }
    if (eightBit)
        return bytes;
    // Only a file that was UTF-8 already can hold such characters; it stays UTF-8, which the
    // reader recognises by its separators.
    bytes.clear();
    // The whole file is rewritten in UTF-8, not only the failing lines, so that the file has a
    // single encoding. Each entry becomes name, first separator, begin, second separator, end.
    for (const CustomTag &tag : m_entries)
        bytes += (tag.name + QChar(CustomTagFile::kDagger) + tag.begin + QChar(CustomTagFile::kDoubleDagger) + tag.end)
                     .toUtf8()
            + "\r\n";
    for (const QString &line : m_keptLines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

bool CustomTagList::save(const QString &filePath, QString *errorString) const
{
    return WriteFileBytes(filePath, fileBytes(), errorString);
}

QStringList CustomTagList::names() const
{
    QStringList out;
    for (const CustomTag &tag : m_entries)
        out.append(tag.name);
    return out;
}

int CustomTagList::indexOf(const QString &name) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// upper_bound with a case-insensitive name order finds the sorted slot. For [alpha, Delta],
// inserting "beta" returns 1.
int CustomTagList::insert(const CustomTag &tag)
{
    const auto at = std::upper_bound(m_entries.begin(), m_entries.end(), tag, [](const CustomTag &a, const CustomTag &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    const int index = int(at - m_entries.begin());
    m_entries.insert(index, tag);
    return index;
}

void CustomTagList::update(int index, const QString &begin, const QString &end)
{
    // An index out of range is ignored. Only the texts change, so the sorted order stays valid.
    if (index < 0 || index >= m_entries.size())
        return;
    m_entries[index].begin = begin;
    m_entries[index].end = end;
}

void CustomTagList::remove(int index)
{
    if (index >= 0 && index < m_entries.size())
        m_entries.removeAt(index);
}

QString CustomTagProblem(const CustomTag &tag)
{
    // name, begin and end are checked in that order, and the first problem found is returned.
    // Within each part, separators and line breaks are reported before characters the 8-bit table
    // cannot encode.
    for (const QString &part : {tag.name, tag.begin, tag.end}) {
        for (QChar c : part) {
            if (c == QChar(CustomTagFile::kDagger) || c == QChar(CustomTagFile::kDoubleDagger))
                return QStringLiteral("A custom tag can not hold the characters \u2020 or \u2021.");
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
                return QStringLiteral("A custom tag can not hold a line break.");
        }
        bool ok = true;
        TextCodec::encode8Bit(part, &ok);
        if (!ok)
            return QStringLiteral("The custom tags file can not store some of the characters of this tag.");
    }
    return QString();
}

namespace FileTypes {

QStringList entries(const QString &associations)
{
    QStringList out;
    QString rest = associations;
    // Each pass takes one word off `rest`, so the loop ends only because SplitFirstWord shortens
    // it.
    while (!TrimBlanks(rest).isEmpty())
        out.append(SplitFirstWord(rest));
    return out;
}

QString associations(const QStringList &entries)
{
    QString joined;
    for (const QString &entry : entries)
        joined += entry + QLatin1Char(' ');
    // The trailing space added above is trimmed away; an empty list gives an empty string.
    return TrimBlanks(joined);
}

QString normalise(const QString &typed)
{
    // " txt " gives ".txt"; "." and "" both become "." and are refused by the size check; "*.txt"
    // becomes ".*.txt" and is refused for the wildcard. Letter case is kept here.
    QString ext = TrimBlanks(typed);
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    if (ext.size() < 2)
        return QString();
    for (QChar c : ext) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('*') || c == QLatin1Char('?')
            || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QString();
    }
    return ext;
}

bool contains(const QStringList &entries, const QString &extension)
{
    return std::any_of(entries.begin(), entries.end(),
                       [&](const QString &e) { return e.compare(extension, Qt::CaseInsensitive) == 0; });
}

} // namespace FileTypes

namespace PublishCheck {

bool portOk(const QString &text, int *port)
{
    const QString t = text.trimmed();
    *port = 0;
    if (t.isEmpty())
        return true;
    // Only ASCII digits pass, so "+80", "-1" and "8 0" are refused before toInt could accept a
    // sign. QChar comparison by code unit also shuts out non-ASCII digits.
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    bool ok = false;
    const int n = t.toInt(&ok);
    // "0" and "65536" are refused. On any refusal *port stays 0.
    if (!ok || n < 1 || n > 65535)
        return false;
    *port = n;
    return true;
}

bool directoryOk(const QString &dir)
{
    // Line feed and carriage return fall in Other_Control, so this also catches line breaks.
    return std::none_of(dir.begin(), dir.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace PublishCheck

} // namespace tw
