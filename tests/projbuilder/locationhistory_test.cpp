#include "projbuilder/locationhistory.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// Walks through the location box as a user does: each step, then the entries and the chosen one.
TEST(LocationHistory, EnteringChoosingAndGoingUp)
{
    LocationHistory h;
    h.reset({"/", "/home/me", "/media/usb"});
    EXPECT_EQ(h.up(), LocationHistory::Up::AlreadyAtTop);

    enum Op { Choose, Enter };
    const struct
    {
        Op op;
        QString arg;
        QStringList texts;
        int current;
        LocationHistory::Up up;
    } steps[] = {
        {Choose, "/home/me", {"Root", "/", "/home/me", "/media/usb"}, 2, LocationHistory::Up::DriveLevel},
        {Enter, "/home/me/web", {"Root", "/", "/home/me", "/home/me/web", "/media/usb"}, 3, LocationHistory::Up::Previous},
        {Enter, "/home/me/web/site", {"Root", "/", "/home/me", "/home/me/web", "/home/me/web/site", "/media/usb"}, 4,
         LocationHistory::Up::Previous},
        // Back to the drive through the box: both paths go, the other drives stay.
        {Choose, "/home/me", {"Root", "/", "/home/me", "/media/usb"}, 2, LocationHistory::Up::DriveLevel},
        {Enter, "/home/me/web", {"Root", "/", "/home/me", "/home/me/web", "/media/usb"}, 3, LocationHistory::Up::Previous},
        {Enter, "/home/me/web/a", {"Root", "/", "/home/me", "/home/me/web", "/home/me/web/a", "/media/usb"}, 4,
         LocationHistory::Up::Previous},
        // Up is choosing the entry before; a new directory then replaces the one left.
        {Choose, "/home/me/web", {"Root", "/", "/home/me", "/home/me/web", "/media/usb"}, 3, LocationHistory::Up::Previous},
        {Enter, "/home/me/web/b", {"Root", "/", "/home/me", "/home/me/web", "/home/me/web/b", "/media/usb"}, 4,
         LocationHistory::Up::Previous},
        // Another drive: its directories follow it, so Up from them never lands on a third drive.
        {Choose, "/media/usb", {"Root", "/", "/home/me", "/home/me/web", "/home/me/web/b", "/media/usb"}, 5,
         LocationHistory::Up::DriveLevel},
        {Enter, "/media/usb/x", {"Root", "/", "/home/me", "/home/me/web", "/home/me/web/b", "/media/usb", "/media/usb/x"},
         6, LocationHistory::Up::Previous},
    };
    for (const auto &s : steps) {
        if (s.op == Choose)
            h.choose(h.indexOf(s.arg));
        else
            h.enter(s.arg);
        EXPECT_EQ(h.texts(), s.texts) << s.arg.toStdString();
        EXPECT_EQ(h.current(), s.current) << s.arg.toStdString();
        EXPECT_EQ(h.up(), s.up) << s.arg.toStdString();
    }
}

} // namespace
