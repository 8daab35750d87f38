/*
 * Supplies the about box's texts: built-in defaults, each replaced by its stored setting when
 * present, plus the mailto URL and the fallback message built from the two addresses.
 */
#include "aboutinfo.h"

#include "settings/registry.h"

namespace tw {

AboutInfo AboutInfo::defaults()
{
    return {QStringLiteral("Made by Corvane"), QStringLiteral("tagwright-support@corvane.example"),
            QStringLiteral("tagwright-comments@corvane.example")};
}

AboutInfo AboutInfo::load()
{
    AboutInfo info = defaults();
    const QString subkey = QStringLiteral("\\about");
    // Each pair names the field to fill and its value name under \about; an empty string from
    // RegGetString keeps the default.
    for (auto [field, name] : {std::pair{&info.maker, "Maker"}, std::pair{&info.supportAddress, "SupportAddress"},
                               std::pair{&info.commentsAddress, "CommentsAddress"}}) {
        const QString stored = RegGetString(subkey, QLatin1String(name));
        if (!stored.isEmpty())
            *field = stored;
    }
    return info;
}

QUrl AboutInfo::supportMail() const
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportAddress);
    return url;
}

QString AboutInfo::noMailProgramMessage() const
{
    return QStringLiteral("Oops! You need Microsoft Mail/News to send mail from here. Use your other mail client "
                          "and send your comments to '")
        + commentsAddress + QLatin1Char('\'');
}

} // namespace tw
