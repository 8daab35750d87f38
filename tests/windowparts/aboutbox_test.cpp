/*
 * Tests the about box, reached through the main window's Help menu or built directly. The checks
 * cover the dialog's labels and its one button, the AboutInfo values read from the "\about"
 * settings section with fallback to defaults, and clicking the address label. That click hands a
 * mailto URL to QDesktopServices, so a MailProgram object registered as the mailto handler records
 * what was opened. With no handler, a "Send Mail" prompt is expected instead, captured by the
 * fixture's prompts recorder.
 */
#include "app/mainwindow.h"
#include "settings/registry.h"
#include "support/windowtest.h"
#include "windowparts/aboutbox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tw;

namespace {

// Stands in for the desktop's mail program.
class MailProgram : public QObject
{
    Q_OBJECT

public:
    // Each URL handed to open, in order; the test compares it with a one-element list, so a second
    // delivery would fail.
    QList<QUrl> opened;

public slots:
    // setUrlHandler names this slot by string, so it must stay a public slot with exactly this
    // signature.
    void open(const QUrl &url) { opened << url; }
};

class AboutBoxTest : public test::WindowTest
{
protected:
    // Returns a placeholder instead of failing, so a missing label shows up as a readable mismatch
    // in the comparison rather than a null dereference.
    QString text(QWidget *box, const char *name) const
    {
        auto *label = box->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
};

TEST_F(AboutBoxTest, ShownFromTheHelpMenuAndClosedByOkieDokie)
{
    QAction *about = action("mnuAbout");
    ASSERT_TRUE(about->isEnabled());
    QStringList seen;
    bool closed = false;
    // The check runs from a zero-delay timer so that it fires inside the event loop entered when
    // trigger() opens the box modally.
    QTimer::singleShot(0, [&] {
        QWidget *box = QApplication::activeModalWidget();
        // Any other modal window leaves seen empty, which fails the comparison below.
        if (!box || box->objectName() != QLatin1String("about"))
            return;
        for (const char *name : {"Label1", "Label2", "Label5", "Label6"})
            seen << text(box, name);
        auto *ok = box->findChild<QPushButton *>(QStringLiteral("Command1"));
        if (ok) {
            seen << ok->text();
            ok->click();
        }
        // Read right after the click, so the box must hide synchronously when its button is
        // pressed.
        closed = !box->isVisible();
    });
    about->trigger();
    const AboutInfo d = AboutInfo::defaults();
    EXPECT_EQ(seen, (QStringList{"Tagwright! 2.0", d.maker,
                                 "Thank you for trying this beta version. Please send bug reports and/or requests to",
                                 d.supportAddress, "Okie Dokie"}));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(d.supportAddress.contains('@'));
}

TEST_F(AboutBoxTest, MakerAndAddressesAreSettings)
{
    // The maker value carries markup on purpose, to show below that settings text is not rendered.
    RegSetString(QStringLiteral("\\about"), QStringLiteral("Maker"), QStringLiteral("Made by <b>Someone</b>"));
    RegSetString(QStringLiteral("\\about"), QStringLiteral("SupportAddress"), QStringLiteral("help@site.example"));
    RegSetString(QStringLiteral("\\about"), QStringLiteral("CommentsAddress"), QStringLiteral("words@site.example"));
    const AboutInfo info = AboutInfo::load();
    EXPECT_EQ(info.maker, "Made by <b>Someone</b>");
    EXPECT_EQ(info.supportMail(), QUrl(QStringLiteral("mailto:help@site.example")));
    EXPECT_EQ(info.noMailProgramMessage(),
              "Oops! You need Microsoft Mail/News to send mail from here. Use your other mail client and send your "
              "comments to 'words@site.example'");
    AboutBox box(info, w.get());
    auto *maker = box.findChild<QLabel *>(QStringLiteral("Label2"));
    // With plain text the <b> tags appear literally instead of making bold text.
    EXPECT_EQ(maker->textFormat(), Qt::PlainText) << "a setting's text is shown as written";
    // Empty values read as their defaults.
    RegSetString(QStringLiteral("\\about"), QStringLiteral("SupportAddress"), QString());
    // An empty string stored for the key yields the default address, not an empty one.
    EXPECT_EQ(AboutInfo::load().supportAddress, AboutInfo::defaults().supportAddress);
}

TEST_F(AboutBoxTest, AddressLabelWritesThroughTheDesktopOrSaysWhereToWrite)
{
    AboutBox box(AboutInfo::load(), w.get());
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    auto *address = box.findChild<QLabel *>(QStringLiteral("Label6"));
    ASSERT_TRUE(address);

    MailProgram mail;
    // Registered just for this click and removed right after, so the second click below finds no
    // mailto handler.
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &mail, "open");
    QTest::mouseClick(address, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    EXPECT_EQ(mail.opened, QList<QUrl>{QUrl("mailto:" + AboutInfo::defaults().supportAddress)});
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(box.isVisible());

    // No mail program answers (this test platform has none).
    QTest::mouseClick(address, Qt::LeftButton);
    // With no handler the open fails and exactly one prompt is raised, and the box stays open in
    // both cases.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, "Send Mail");
    EXPECT_EQ(prompts.asked[0].style, 16);
    EXPECT_EQ(prompts.asked[0].text, AboutInfo::defaults().noMailProgramMessage());
    EXPECT_TRUE(box.isVisible());
}

} // namespace

#include "aboutbox_test.moc"
