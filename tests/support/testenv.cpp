/*
 * Fixture support for tests. SetUp points the program's home variable at a fresh temporary folder,
 * makes the path layer read it again, and installs the scripted prompts. TearDown removes the
 * prompts and fails the test if queued answers were never used. A helper reruns one test in a
 * child process whose session bus cannot be reached.
 */
#include "testenv.h"

#include "platform/apppaths.h"
#include "platform/prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace tw::test {

void TempHome::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    qputenv("TAGWRIGHT_HOME", m_dir.path().toUtf8());
    // Must follow the qputenv above so paths resolve under the new home.
    AppPaths::init();
    Prompts::setInstance(&prompts);
}

void TempHome::TearDown()
{
    // Uninstalled before the check, so nothing after the fixture ends reaches its prompts.
    Prompts::setInstance(nullptr);
    EXPECT_TRUE(prompts.unused().isEmpty()) << "answers never asked for: " << prompts.unused().join(", ").toStdString();
}

QString TempHome::path(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QString TempHome::writeFile(const QString &name, const QByteArray &bytes) const
{
    // Absolute names are written as given; relative ones go under the home.
    const QString p = QFileInfo(name).isAbsolute() ? name : path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << p.toStdString();
    f.write(bytes);
    return p;
}

QByteArray TempHome::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

void expectChildPassesWithoutSecretService(const QString &testName)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TW_NO_SECRET_SERVICE_CHILD"), QStringLiteral("1"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/tagwright-bus"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Reruns this same executable, with a filter that selects the one test.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // An exit code of 0 alone would also come from a filter matching no test; the PASSED line
    // proves exactly one test ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace tw::test
