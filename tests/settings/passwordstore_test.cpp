#include "settings/passwordstore.h"
#include "settings/registry.h"
#include "settings/settingsstore.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QProcess>
#include <QUuid>

namespace tw {
namespace {

// These tests talk to the session's real secret service (the test runner starts one).
class Secrets : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // A host of its own per test, so entries never meet.
        m_host = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".example.net");
        if (qEnvironmentVariableIsEmpty("TW_NO_SECRET_SERVICE_CHILD")) {
            const QString probe = PasswordStore::account(QStringLiteral("probe"), m_host);
            ASSERT_EQ(PasswordStore::write(probe, QStringLiteral("probe")), PasswordStore::Result::Ok)
                << "no unlocked secret service on the session bus; run the suite through scripts/run-tests.sh";
            PasswordStore::remove(probe);
        }
    }
    void TearDown() override
    {
        PasswordStore::remove(PasswordStore::account(QStringLiteral("webmaster"), m_host));
        TempHome::TearDown();
    }

    Settings withPassword(const QString &password) const
    {
        Settings s;
        s.userId = QStringLiteral("webmaster");
        s.host = m_host;
        s.password = password;
        return s;
    }

    // Files under the home that hold the password as it is or as older versions scrambled it.
    QStringList filesHolding(const QString &password) const
    {
        const QString scrambled = Scramble(password, QString::fromLatin1(kScrambleKey));
        const QList<QByteArray> forms = {password.toUtf8(), password.toLatin1(), scrambled.toUtf8(),
                                         scrambled.toLatin1()};
        QStringList hits;
        QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QByteArray bytes = readFile(path);
            for (const QByteArray &form : forms)
                if (bytes.contains(form))
                    hits << path;
        }
        return hits;
    }

    QString m_host;
};

TEST_F(Secrets, PasswordSurvivesARestartWithoutTouchingAnyFile)
{
    const QString password = QStringLiteral("Ftp-S3cret!xyz");
    SettingsStore::SaveSettings(withPassword(password), WindowSettings(), QString());
    EXPECT_TRUE(RegGetString(QStringLiteral("\\remote"), QStringLiteral("password")).isEmpty());

    Settings s;
    ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
    EXPECT_EQ(s.userId, QStringLiteral("webmaster"));
    EXPECT_EQ(s.password, password);
    EXPECT_TRUE(SettingsStore::takeSecretServiceNotice().isEmpty());
    EXPECT_EQ(filesHolding(password), QStringList());

    // Another user on the same host has no password.
    QString other;
    EXPECT_EQ(PasswordStore::read(PasswordStore::account(QStringLiteral("guest"), m_host), &other),
              PasswordStore::Result::NotFound);
}

TEST_F(Secrets, PasswordOfAnOlderVersionMovesIntoTheSecretServiceOnce)
{
    const QString password = QStringLiteral("oldpass42");
    SettingsStore::SaveSettings(withPassword(QString()), WindowSettings(), QString());
    RegSetString(QStringLiteral("\\remote"), QStringLiteral("password"),
                 Scramble(password, QString::fromLatin1(kScrambleKey)));

    Settings s;
    ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
    EXPECT_EQ(s.password, password);
    EXPECT_TRUE(RegGetString(QStringLiteral("\\remote"), QStringLiteral("password")).isEmpty());
    EXPECT_EQ(filesHolding(password), QStringList());

    QString stored;
    ASSERT_EQ(PasswordStore::read(PasswordStore::account(s.userId, s.host), &stored), PasswordStore::Result::Ok);
    EXPECT_EQ(stored, password);
    Settings again;
    ASSERT_TRUE(SettingsStore::LoadSettings(again, home()));
    EXPECT_EQ(again.password, password);
}

TEST_F(Secrets, ClearingThePasswordRemovesItsEntry)
{
    SettingsStore::SaveSettings(withPassword(QStringLiteral("short-lived")), WindowSettings(), QString());
    Settings s;
    ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
    ASSERT_EQ(s.password, QStringLiteral("short-lived"));
    s.password.clear();
    SettingsStore::SaveSettings(s, WindowSettings(), QString());
    QString stored;
    EXPECT_EQ(PasswordStore::read(PasswordStore::account(s.userId, s.host), &stored),
              PasswordStore::Result::NotFound);
}

// Runs in a child process whose session bus address leads nowhere (see NoSecretService below).
TEST_F(Secrets, ChildWithoutSecretService)
{
    if (qEnvironmentVariableIsEmpty("TW_NO_SECRET_SERVICE_CHILD"))
        GTEST_SKIP() << "runs only as the child of NoSecretService";
    const QString password = QStringLiteral("nowhere-to-go-77");
    Settings s = withPassword(password);
    EXPECT_FALSE(SettingsStore::StorePassword(s));
    const QString notice = SettingsStore::takeSecretServiceNotice();
    EXPECT_TRUE(notice.contains(QStringLiteral("could not be stored"))) << notice.toStdString();
    EXPECT_FALSE(SettingsStore::StorePassword(s));
    EXPECT_TRUE(SettingsStore::takeSecretServiceNotice().isEmpty()) << "said once per run";
    EXPECT_EQ(s.password, password); // still there for this run

    SettingsStore::SaveSettings(s, WindowSettings(), QString());
    EXPECT_EQ(filesHolding(password), QStringList());
    Settings next;
    ASSERT_TRUE(SettingsStore::LoadSettings(next, home()));
    EXPECT_TRUE(next.password.isEmpty());

    // A value of an older version is used for this run and stays in the store, through the
    // shutdown's save too, until a secret service has taken it.
    const QString scrambled = Scramble(password, QString::fromLatin1(kScrambleKey));
    ASSERT_TRUE(RegSetString(QStringLiteral("\\remote"), QStringLiteral("password"), scrambled));
    ASSERT_TRUE(SettingsStore::LoadSettings(next, home()));
    EXPECT_EQ(next.password, password);
    EXPECT_EQ(RegGetString(QStringLiteral("\\remote"), QStringLiteral("password")), scrambled);
    EXPECT_TRUE(SettingsStore::SaveSettings(next, WindowSettings(), QString()));
    EXPECT_EQ(RegGetString(QStringLiteral("\\remote"), QStringLiteral("password")), scrambled);
    Settings third;
    ASSERT_TRUE(SettingsStore::LoadSettings(third, home()));
    EXPECT_EQ(third.password, password);
}

TEST(NoSecretService, PasswordIsKeptForTheRunOnlyAndNeverWritten)
{
    // The session bus is fixed once a process has used it, so the case runs in a child process.
    test::expectChildPassesWithoutSecretService(QStringLiteral("Secrets.ChildWithoutSecretService"));
}

} // namespace
} // namespace tw
