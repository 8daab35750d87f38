#include "registry.h"

#include "util/utility.h"

#include <QSettings>

namespace tw {

namespace {
QString keyOf(const QString &subkey, const QString &valueName)
{
    QString group = subkey;
    while (group.startsWith(QLatin1Char('\\')) || group.startsWith(QLatin1Char('/')))
        group.remove(0, 1);
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return group + QLatin1Char('/') + (valueName.isEmpty() ? QStringLiteral("Default") : valueName);
}

} // namespace

QString RegGetString(const QString &subkey, const QString &valueName)
{
    const QVariant v = QSettings(QStringLiteral("Corvane"), QStringLiteral("Tagwright")).value(keyOf(subkey, valueName));
    if (!v.isValid())
        return QString();
    // A value edited by hand with an unquoted comma reads back as a list; it was one text.
    if (v.typeId() == QMetaType::QStringList)
        return StripNull(v.toStringList().join(QLatin1Char(',')));
    return StripNull(v.toString());
}

bool RegSetString(const QString &subkey, const QString &valueName, const QString &value)
{
    QSettings s(QStringLiteral("Corvane"), QStringLiteral("Tagwright"));
    s.setValue(keyOf(subkey, valueName), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool RegDeleteValue(const QString &subkey, const QString &valueName)
{
    QSettings s(QStringLiteral("Corvane"), QStringLiteral("Tagwright"));
    s.remove(keyOf(subkey, valueName));
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace tw
