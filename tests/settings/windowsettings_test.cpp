/*
 * Checks that the tag toolbar, pushed off-screen to a negative x while the file toolbar is hidden,
 * saves its twips position with the hidden state, and that in a newly started window it comes back
 * within 15 twips of that position once the file toolbar is shown.
 */
#include "app/mainwindow.h"
#include "desktop/screen.h"
#include "settings/registry.h"
#include "support/windowtest.h"

#include <QAction>

namespace tw {
namespace {

class WindowSettingsTest : public test::WindowTest {};

TEST_F(WindowSettingsTest, TagToolbarParkedBesideAHiddenFileToolbarReturnsToItsPlace)
{
    w->show();
    action("mnuToolbar")->trigger(); // hide the file toolbar
    EXPECT_LT(w->findChild<QWidget *>(QStringLiteral("TagToolbar"))->x(), 0);
    ASSERT_TRUE(w->close());
    EXPECT_EQ(RegGetString(QStringLiteral("\\window"), QStringLiteral("tVisible")), QStringLiteral("False"));
    EXPECT_EQ(RegGetString(QStringLiteral("\\window"), QStringLiteral("t2pos")), QStringLiteral("4395"));

    startWindow(true);
    action("mnuToolbar")->trigger(); // show it again
    EXPECT_NEAR(PixelsToTwipsX(w->findChild<QWidget *>(QStringLiteral("TagToolbar"))->x()), 4395, 15);
}

} // namespace
} // namespace tw
