/*
 * Checks the help manual's parsing and contents. controlTopics turns a page's definition lists
 * into What's This texts keyed by control id, and reports a malformed page through an error
 * string. pages and contentsUrl name the bundled pages, which are read from resources and checked
 * to be well formed and linked to each other. whatsThis looks texts up by window and control name.
 */
#include "help/helpmanual.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tw;

namespace {

// Returns an empty string when the file cannot be opened, which the caller does not tell apart
// from an empty page.
QString readPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Only terms with an id become topics. Each term's markup is removed and it is set in bold above
// its description, whose runs of whitespace collapse to one blank while entities such as &amp; are
// kept.
TEST(HelpManual, ControlTopicsAreTheTermsAndDescriptionsOfTheControlLists)
{
    const QString page = QStringLiteral(
        "<html><body><dl>"
        "<dt id=\"fnd.Check1\">Match <b>Case</b></dt><dd>Finds only text with\n  the same case &amp; more.</dd>"
        "<dt>No id</dt><dd>Not a control.</dd>"
        "<dt id=\"fnd.Combo1\">Find &lt;text&gt;</dt><dd>The text.</dd>"
        "</dl></body></html>");
    QHash<QString, QString> topics;
    ASSERT_TRUE(HelpManual::controlTopics(page, &topics));
    EXPECT_EQ(topics.value(QStringLiteral("fnd.Check1")),
              QStringLiteral("<b>Match Case</b><br/>Finds only text with the same case &amp; more."));
    EXPECT_EQ(topics.value(QStringLiteral("fnd.Combo1")), QStringLiteral("<b>Find &lt;text&gt;</b><br/>The text."));
    EXPECT_EQ(topics.size(), 2);

    QString error;
    EXPECT_FALSE(HelpManual::controlTopics(QStringLiteral("<html>\n<body><p>&nbsp;</p></body></html>"), &topics, &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("line 2"))) << error.toStdString();
}

TEST(HelpManual, EveryPageIsWellFormedAndEveryLinkReachesAPage)
{
    const QStringList pages = HelpManual::pages();
    ASSERT_TRUE(pages.contains(QStringLiteral(":/help/index.html"))) << pages.join(' ').toStdString();
    EXPECT_TRUE(QFileInfo::exists(QLatin1Char(':') + HelpManual::contentsUrl().path()));
    // Captures link targets that contain no "#" or ":" before any fragment, so links with a scheme
    // and anchors within the same page are skipped; the path is resolved against ":/help/".
    const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)(#[^\"]*)?\""));
    for (const QString &path : pages) {
        const QString page = readPage(path);
        QString error;
        // A null topics pointer only checks the page and keeps no texts.
        EXPECT_TRUE(HelpManual::controlTopics(page, nullptr, &error)) << path.toStdString() << ": " << error.toStdString();
        for (auto match = href.globalMatch(page); match.hasNext();) {
            const QString target = QStringLiteral(":/help/") + match.next().captured(1);
            EXPECT_TRUE(QFileInfo::exists(target)) << path.toStdString() << " links to " << target.toStdString();
        }
        // Every page except the contents page must link back to index.html.
        if (!path.endsWith(QLatin1String("index.html"))) // every page leads back to the contents
            EXPECT_TRUE(page.contains(QLatin1String("href=\"index.html\""))) << path.toStdString();
    }
}

TEST(HelpManual, TextsAreFoundByWindowAndControl)
{
    // Texts are keyed by window name and control name, so the same control name in two windows
    // gives different texts, and an empty window name gives nothing.
    EXPECT_TRUE(HelpManual::whatsThis(QStringLiteral("propsheet"), QStringLiteral("txtPassword"))
                    .contains(QLatin1String("keyring")));
    // The same control name in two windows has each window's own text.
    const QString mainStatus = HelpManual::whatsThis(QStringLiteral("Tagwright"), QStringLiteral("Status"));
    const QString publisherStatus = HelpManual::whatsThis(QStringLiteral("publisher"), QStringLiteral("Status"));
    EXPECT_FALSE(mainStatus.isEmpty());
    EXPECT_FALSE(publisherStatus.isEmpty());
    EXPECT_NE(mainStatus, publisherStatus);
    EXPECT_TRUE(HelpManual::whatsThis(QStringLiteral("Tagwright"), QStringLiteral("Combo1")).isEmpty());
    EXPECT_TRUE(HelpManual::whatsThis(QString(), QStringLiteral("txtPassword")).isEmpty());
}

} // namespace
