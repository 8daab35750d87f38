// INI files: any bytes load, every value reads, and a file saved and loaded again holds the same
// sections, keys and values.
#include "fuzzsupport.h"
#include "util/inifile.h"

using namespace tw;

namespace {
QStringList dump(const IniFile &ini)
{
    QStringList out;
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            out << section.toLower() + QLatin1Char('\n') + key.toLower() + QLatin1Char('\n') + ini.fullValue(section, key);
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeScratch("store.ini", data, size);
    IniFile ini(path);
    TW_FUZZ_CHECK(ini.load());
    const QStringList first = dump(ini);
    for (const QString &section : ini.sections())
        for (const QString &key : ini.keys(section))
            TW_FUZZ_CHECK(ini.value(section, key).size() <= IniFile::kMaxValueLength);
    TW_FUZZ_CHECK(ini.save());
    IniFile again(path);
    TW_FUZZ_CHECK(again.load());
    TW_FUZZ_CHECK(dump(again) == first);
    return 0;
}
