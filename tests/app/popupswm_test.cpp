// Right-click popups on a real X display under two kinds of window manager: one that gives the
// keyboard to the window under the pointer (twm) and one that gives it on a click (openbox). The
// clicks come through the window system (xdotool); each popup must still be open a moment later.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Target
{
    QString control;
    QPoint at;
};

// Xvfb with a window manager on a display of its own; both end with the object.
class Display
{
public:
    // The first program of those the test needs that is not installed, or empty.
    static QString missingTool(const QString &manager)
    {
        for (const QString &tool : {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), manager})
            if (QStandardPaths::findExecutable(tool).isEmpty())
                return tool;
        return QString();
    }
    bool start(const QString &manager, QString *why)
    {
        // Xvfb picks a free display itself and says its number.
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                                QStringLiteral("0"), QStringLiteral("1280x800x24"),
                                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted()
            || !QTest::qWaitFor([&] { return m_server.waitForReadyRead(20), m_server.canReadLine(); }, 10000)) {
            *why = QStringLiteral("Xvfb did not start");
            return false;
        }
        m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
        QStringList args;
        if (manager == QLatin1String("twm")) {
            // Placed without waiting for a click.
            QFile rc(m_dir.filePath(QStringLiteral("twmrc")));
            rc.open(QIODevice::WriteOnly);
            rc.write("RandomPlacement\n");
            rc.close();
            args << QStringLiteral("-f") << rc.fileName();
        }
        m_manager.setProcessEnvironment(environment());
        m_manager.start(manager, args);
        if (!m_manager.waitForStarted()) {
            *why = manager + QStringLiteral(" did not start");
            return false;
        }
        QTest::qWait(700);
        return true;
    }
    ~Display()
    {
        for (QProcess *p : {&m_manager, &m_server}) {
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
            p->waitForFinished(3000);
        }
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        return env;
    }
    bool xdotool(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("xdotool"), args);
        return p.waitForFinished(5000) && p.exitCode() == 0;
    }
    // A picture of the whole screen into `file`, when ImageMagick is there.
    void screenshot(const QString &file) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
        p.waitForFinished(10000);
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QProcess m_server, m_manager;
};

// The window under test, and what it says.
class Host
{
public:
    bool start(const Display &display, const QString &mode)
    {
        QProcessEnvironment env = display.environment();
        env.insert(QStringLiteral("TAGWRIGHT_HOME"), m_home.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(POPUPHOST_EXECUTABLE), {mode});
        if (!m_process.waitForStarted())
            return false;
        return QTest::qWaitFor([&] { return read(), m_lines.contains(QStringLiteral("ready")); }, 30000);
    }
    ~Host()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QList<Target> targets() const
    {
        QList<Target> out;
        for (const QString &line : m_lines) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.size() == 4 && w[0] == QLatin1String("target"))
                out.append({w[1], QPoint(w[2].toInt(), w[3].toInt())});
        }
        return out;
    }
    // Where a right-button drag starts and ends, when the window gave them.
    bool drag(QPoint *from, QPoint *to) const
    {
        for (const QString &line : m_lines) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.size() == 5 && w[0] == QLatin1String("drag")) {
                *from = QPoint(w[1].toInt(), w[2].toInt());
                *to = QPoint(w[3].toInt(), w[4].toInt());
                return true;
            }
        }
        return false;
    }
    // Everything said since the last call.
    QStringList news()
    {
        read();
        QStringList out = m_lines.mid(m_seen);
        m_seen = int(m_lines.size());
        return out;
    }

private:
    void read()
    {
        m_process.waitForReadyRead(20);
        while (m_process.canReadLine())
            m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
    }

    QTemporaryDir m_home;
    QProcess m_process;
    QStringList m_lines;
    int m_seen = 0;
};

// The menu open at the end of what was said, or empty.
QString openMenu(const QStringList &said)
{
    QString open;
    for (const QString &line : said) {
        if (line.startsWith(QLatin1String("shown ")))
            open = line.mid(6);
        else if (line == QLatin1String("hidden ") + open)
            open.clear();
    }
    return open;
}

struct Case
{
    const char *manager;
    const char *mode;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.manager << ", " << c.mode;
}

// A display with its window manager and the window on it, for each test.
template <typename Param>
class OnDisplay : public ::testing::TestWithParam<Param>
{
protected:
    // Skips the test when a program it needs is missing; fails it when the display or the window
    // does not come up.
    void bringUp(const QString &manager, const QString &mode)
    {
        if (const QString missing = Display::missingTool(manager); !missing.isEmpty())
            GTEST_SKIP() << missing.toStdString() << " is not installed (scripts/deps.sh installs it)";
        QString why;
        ASSERT_TRUE(display.start(manager, &why)) << why.toStdString();
        ASSERT_TRUE(host.start(display, mode)) << "the window did not come up";
    }

    Display display;
    Host host; // goes before its display
};

class PopupsUnderWindowManager : public OnDisplay<Case>
{
};

TEST_P(PopupsUnderWindowManager, RightClickPopupsStayOpen)
{
    const QString manager = QLatin1String(GetParam().manager);
    ASSERT_NO_FATAL_FAILURE(bringUp(manager, QLatin1String(GetParam().mode)));
    if (IsSkipped())
        return;
    const QList<Target> targets = host.targets();
    ASSERT_FALSE(targets.isEmpty());
    const QString shots = qEnvironmentVariable("TAGWRIGHT_POPUP_SHOTS");
    for (const Target &t : targets) {
        // The fault showed on every second click at most: each place is clicked a few times.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(QStringLiteral("%1, click %2").arg(t.control).arg(round + 1).toStdString());
            // (Not "--sync": it waits for a move that does not come when the pointer is there already.)
            ASSERT_TRUE(display.xdotool(
                {QStringLiteral("mousemove"), QString::number(t.at.x()), QString::number(t.at.y())}));
            QTest::qWait(150);
            host.news();
            ASSERT_TRUE(display.xdotool({QStringLiteral("click"), QStringLiteral("3")}));
            QStringList said;
            (void)QTest::qWaitFor([&] { return said += host.news(), !openMenu(said).isEmpty(); }, 2000);
            const QString menu = openMenu(said);
            ASSERT_FALSE(menu.isEmpty()) << "no popup opened: " << said.join(QLatin1String("; ")).toStdString();
            QTest::qWait(300);
            said += host.news();
            EXPECT_EQ(openMenu(said).toStdString(), menu.toStdString()) << said.join(QLatin1String("; ")).toStdString();
            if (!shots.isEmpty() && round == 0) {
                QDir().mkpath(shots);
                display.screenshot(QStringLiteral("%1/%2-%3-%4.png")
                                       .arg(shots, QLatin1String(GetParam().manager), QLatin1String(GetParam().mode), menu));
            }
            display.xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
            (void)QTest::qWaitFor([&] { return said += host.news(), openMenu(said).isEmpty(); }, 2000);
            ASSERT_TRUE(openMenu(said).isEmpty()) << "Escape did not close " << menu.toStdString();
        }
    }
}

// The Project Builder's Move/Copy choice after a right-button drag from its folder list.
class DragUnderWindowManager : public OnDisplay<const char *>
{
};

TEST_P(DragUnderWindowManager, TheRightButtonDragsChoiceStaysOpen)
{
    const QString manager = QLatin1String(GetParam());
    ASSERT_NO_FATAL_FAILURE(bringUp(manager, QStringLiteral("builder")));
    if (IsSkipped())
        return;
    QPoint from, to;
    ASSERT_TRUE(host.drag(&from, &to));
    const auto move = [&](const QPoint &p) {
        return display.xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
    };
    ASSERT_TRUE(move(from));
    QTest::qWait(150);
    host.news();
    ASSERT_TRUE(display.xdotool({QStringLiteral("mousedown"), QStringLiteral("3")}));
    QTest::qWait(100);
    // Out of the list in steps, as a hand moves, onto the folder.
    for (int step = 1; step <= 5; ++step) {
        ASSERT_TRUE(move(from + (to - from) * step / 5));
        QTest::qWait(80);
    }
    ASSERT_TRUE(display.xdotool({QStringLiteral("mouseup"), QStringLiteral("3")}));
    QStringList said;
    (void)QTest::qWaitFor([&] { return said += host.news(), !openMenu(said).isEmpty(); }, 2000);
    ASSERT_EQ(openMenu(said).toStdString(), "popDrag") << said.join(QLatin1String("; ")).toStdString();
    QTest::qWait(300);
    said += host.news();
    EXPECT_EQ(openMenu(said).toStdString(), "popDrag") << said.join(QLatin1String("; ")).toStdString();
    const QString shots = qEnvironmentVariable("TAGWRIGHT_POPUP_SHOTS");
    if (!shots.isEmpty())
        display.screenshot(QStringLiteral("%1/%2-builder-popDrag.png").arg(shots, manager));
}

INSTANTIATE_TEST_SUITE_P(, PopupsUnderWindowManager,
                         ::testing::Values(Case{"twm", "window"}, Case{"twm", "builder"}, Case{"openbox", "window"},
                                           Case{"openbox", "builder"}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.manager) + "_" + info.param.mode;
                         });

INSTANTIATE_TEST_SUITE_P(, DragUnderWindowManager, ::testing::Values("twm", "openbox"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
