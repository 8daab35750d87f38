// The custom tag file: any bytes read without harm, and a tag written by the program reads back
// as itself.
#include "authoring/customtags.h"
#include "fuzzsupport.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeScratch("ct.dat", data, size);
    bool ok = false;
    const QStringList lines = CustomTagFile::readLines(path, &ok);
    TW_FUZZ_CHECK(ok);
    const QList<CustomTag> tags = CustomTagFile::menuTags(lines);
    TW_FUZZ_CHECK(tags.size() <= lines.size());

    for (const CustomTag &tag : tags) {
        QByteArray line;
        if (!CustomTagFile::formatLine(tag, &line))
            continue;
        // A parsed tag has no separator in its name and no line break anywhere; written alone it
        // must read back as the same tag (blanks at the line's ends are trimmed on reading).
        const QString stored = path + QStringLiteral(".one");
        QFile f(stored);
        TW_FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(line) == line.size());
        f.close();
        const QStringList back = CustomTagFile::readLines(stored);
        const QString trimmed = (tag.name + QChar(CustomTagFile::kDagger) + tag.begin + QChar(CustomTagFile::kDoubleDagger) + tag.end).trimmed();
        if (trimmed.size() < 2 || trimmed.contains(QLatin1Char('\r')) || trimmed.contains(QLatin1Char('\n')))
            continue;
        TW_FUZZ_CHECK(back.size() == 1);
        CustomTag again;
        TW_FUZZ_CHECK(CustomTagFile::parseLine(back.first(), &again));
        if (tag.name.trimmed() == tag.name && tag.end.trimmed() == tag.end && !tag.end.isEmpty())
            TW_FUZZ_CHECK(again == tag);
    }
    return 0;
}
