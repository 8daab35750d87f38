/*
 * Reads the manual compiled into the program's resources. It registers the help resource once,
 * lists the HTML pages under ":/help", and scans each page's definition lists into a table of
 * What's-This texts keyed "window.control". whatsThisTexts builds that table from every page on
 * first use, and whatsThis looks one entry up in it. Every entry point calls ensureResources
 * first, so the resource tree exists before any path under ":/help" is read.
 */
#include "helpmanual.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

// Resources of a static library are registered by name, outside any namespace.
static void initHelpResources()
{
    Q_INIT_RESOURCE(help);
}

namespace tw::HelpManual {

namespace {
const QString kRoot = QStringLiteral(":/help");

void ensureResources()
{
    // A function-local static runs its initializer exactly once, even with several threads, so the
    // resource is registered a single time.
    static const bool done = [] {
        initHelpResources();
        return true;
    }();
    Q_UNUSED(done);
}
} // namespace

QUrl contentsUrl()
{
    ensureResources();
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

QStringList pages()
{
    ensureResources();
    QStringList list;
    // entryList keeps only files ending in .html, sorted by name, and returns bare names, hence
    // the root prefix added below.
    const QStringList names = QDir(kRoot).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        list << kRoot + QLatin1Char('/') + name;
    return list;
}

bool controlTopics(const QString &xhtml, QHash<QString, QString> *topics, QString *error)
{
    QXmlStreamReader xml(xhtml);
    QString pendingId, pendingTerm;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("dt")) {
            pendingId = xml.attributes().value(QLatin1String("id")).toString();
            // A dd pairs only with the nearest dt before it. Both are cleared after each dd, so a
            // dd with no dt of its own, or a dt without an id, adds nothing.
            pendingTerm = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
        } else if (xml.name() == QLatin1String("dd")) {
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
            // insert replaces an existing entry, so a repeated id keeps the text of its last dd.
            if (!pendingId.isEmpty() && topics)
                topics->insert(pendingId, QStringLiteral("<b>%1</b><br/>%2").arg(pendingTerm.toHtmlEscaped(),
                                                                                  text.toHtmlEscaped()));
            pendingId.clear();
            pendingTerm.clear();
        }
    }
    // Entries read before the error stay in topics, and whatsThisTexts ignores the error, so a
    // broken page still gives its earlier topics.
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        return false;
    }
    return true;
}

const QHash<QString, QString> &whatsThisTexts()
{
    static const QHash<QString, QString> texts = [] {
        QHash<QString, QString> all;
        // Pages that cannot be opened are skipped. A later page, in name order, overrides an
        // earlier page's entry with the same id.
        for (const QString &page : pages()) {
            QFile file(page);
            if (file.open(QIODevice::ReadOnly))
                controlTopics(QString::fromUtf8(file.readAll()), &all);
        }
        return all;
    }();
    return texts;
}

QString whatsThis(const QString &window, const QString &control)
{
    if (window.isEmpty() || control.isEmpty())
        return QString();
    // For example, window "imgbuild" and control "Dir1" look up the key "imgbuild.Dir1".
    return whatsThisTexts().value(window + QLatin1Char('.') + control);
}

} // namespace tw::HelpManual
