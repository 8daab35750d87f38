// Crash consistency: a child process saves one of the program's files over and over, switching
// between two contents, and is killed with SIGKILL at a random moment. After every kill the file
// holds exactly one of the two contents, and the next save leaves no temporary file behind.
// TW_KILLS sets the number of kills (make soak raises it).
#include "document/documentsession.h"
#include "app/windowplacement.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "search/searchhistory.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"
#include "support/testenv.h"
#include "util/utility.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <functional>

using namespace tw;

namespace {

constexpr char kKindVar[] = "TW_KILL_CHILD_KIND";

// One kind of file: where it lives, and how the program writes its content number `which` (0/1).
struct Kind {
    const char *name;
    std::function<QString()> target;
    std::function<bool(int which)> save;
};

QByteArray bigDocument(char fill)
{
    // About 2 MB of page text with CR LF breaks.
    QByteArray line = "<P CLASS=\"x\">" + QByteArray(100, fill) + "</P>\r\n";
    QByteArray doc;
    doc.reserve(2 * 1024 * 1024 + line.size());
    while (doc.size() < 2 * 1024 * 1024)
        doc += line;
    return doc;
}

// Built in the child, where the program's objects live for the whole run.
QList<Kind> kinds()
{
    static EditorControl *rich = nullptr;
    static DocumentSession *doc = nullptr;
    static Settings settings;
    static QWidget *window = nullptr;
    return {
        {"document",
         [] { return AppPaths::dataFile(QStringLiteral("page.htm")); },
         [](int which) {
             const QString page = AppPaths::dataFile(QStringLiteral("page.htm"));
             if (!doc) {
                 rich = new EditorControl;
                 doc = new DocumentSession(new Document(rich, rich), &settings);
             }
             if (doc->currentFile() != page
                 && ((!QFile::exists(page) && !WriteFileBytes(page, bigDocument('a'))) || !doc->PutFile(page)))
                 return false;
             rich->setDocumentBytes(bigDocument(which ? 'b' : 'a'));
             return doc->Save();
         }},
        {"projects.dat",
         [] { return AppPaths::dataFile(QStringLiteral("projects.dat")); },
         [](int which) {
             // As at shutdown: the tree's folders written into the store, then the store saved.
             ProjectStore store;
             store.read();
             ProjectTree tree;
             CreateSpecialFolders(tree);
             for (int i = 1; i <= 50; ++i)
                 AddFileNode(QLatin1String(ProjectTree::kRecentKey),
                             QStringLiteral("/home/user/site%1/page%2.htm").arg(which).arg(i), tree);
             store.SaveProjectView(tree);
             return store.write();
         }},
        {"settings",
         [] { return AppPaths::configFile(QStringLiteral("Tagwright.conf")); },
         [](int which) {
             Settings s;
             s.fontSize = which ? 14 : 10;
             s.lastOpenFile = QStringLiteral("/home/user/run%1.htm").arg(which);
             WindowSettings w;
             w.pWidth = which ? 2000 : 1500;
             SettingsStore::SaveSettings(s, w, QString());
             return true;
         }},
        {"window.ini",
         [] { return AppPaths::configFile(QStringLiteral("window.ini")); },
         [](int which) {
             if (!window)
                 window = new QWidget;
             window->setGeometry(which ? QRect(40, 50, 700, 500) : QRect(10, 20, 600, 400));
             SaveWindowPlacement(window, AppPaths::configFile(QStringLiteral("window.ini")));
             return true;
         }},
        {"twfnd.mru",
         [] { return SearchHistory::findHistoryPath(); },
         [](int which) {
             QStringList entries;
             for (int i = 0; i < 200; ++i)
                 entries << QStringLiteral("search %1 number %2").arg(which).arg(i);
             return SearchHistory::save(SearchHistory::findHistoryPath(), entries);
         }},
        {"ct.dat",
         [] { return AppPaths::dataFile(QStringLiteral("ct.dat")); },
         [](int which) {
             QByteArray text;
             for (int i = 0; i < 100; ++i)
                 text += "Tag" + QByteArray::number(i) + "\x86<B CLASS=" + QByteArray::number(which) + ">\x87</B>\r\n";
             return WriteFileBytes(AppPaths::dataFile(QStringLiteral("ct.dat")), text);
         }},
        {"autotag.tws",
         [] { return DocumentSession::templatePath(); },
         [](int which) {
             return WriteTextFile(DocumentSession::templatePath(),
                                  "<HTML>\r\n<BODY CLASS=" + QByteArray::number(which) + ">\r\n</BODY>\r\n</HTML>");
         }},
    };
}

const Kind *kindNamed(const QList<Kind> &all, const QByteArray &name)
{
    for (const Kind &k : all)
        if (name == k.name)
            return &k;
    return nullptr;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("*missing*");
}

// Files in the home that are neither the program's files nor the references the child left.
QStringList strayFiles(const QString &home)
{
    QStringList stray;
    for (const QString &dir : {home, QDir(home).filePath(QStringLiteral("config/Corvane"))}) {
        const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &n : names) {
            static const QSet<QString> known = {
                QStringLiteral("page.htm"),    QStringLiteral("projects.dat"), QStringLiteral("Tagwright.conf"),
                QStringLiteral("window.ini"),  QStringLiteral("twfnd.mru"),    QStringLiteral("ct.dat"),
                QStringLiteral("autotag.tws"), QStringLiteral("ref0"),         QStringLiteral("ref1")};
            if (!known.contains(n))
                stray << QDir(dir).filePath(n);
        }
    }
    return stray;
}

} // namespace

// The child: writes both contents once as references, says "ready", then saves without end.
TEST(KillCampaign, Child)
{
    const QByteArray kindName = qgetenv(kKindVar);
    if (kindName.isEmpty())
        GTEST_SKIP() << "run by KillCampaign.EveryFileIsOldOrNewAfterAKill in a child process";
    AppPaths::init();
    const QList<Kind> all = kinds();
    const Kind *kind = kindNamed(all, kindName);
    ASSERT_TRUE(kind);
    for (int which = 0; which < 2; ++which) {
        ASSERT_TRUE(kind->save(which));
        QFile::remove(AppPaths::dataFile(QStringLiteral("ref%1").arg(which)));
        ASSERT_TRUE(QFile::copy(kind->target(), AppPaths::dataFile(QStringLiteral("ref%1").arg(which))));
    }
    std::printf("ready\n");
    std::fflush(stdout);
    for (int i = 0;; ++i)
        if (!kind->save(i % 2))
            FAIL() << "a save failed";
}

TEST(KillCampaign, EveryFileIsOldOrNewAfterAKill)
{
    if (!qgetenv(kKindVar).isEmpty())
        GTEST_SKIP();
    const int kills = qMax(1, qEnvironmentVariableIntValue("TW_KILLS") > 0 ? qEnvironmentVariableIntValue("TW_KILLS") : 203);
    QRandomGenerator random(20261213);
    QList<Kind> all = kinds();
    // TW_KILL_KINDS=settings,document narrows the campaign to those files.
    const QByteArrayList only = qgetenv("TW_KILL_KINDS").split(',');
    if (!qgetenv("TW_KILL_KINDS").isEmpty())
        all.removeIf([&](const Kind &k) { return !only.contains(QByteArray(k.name)); });
    ASSERT_FALSE(all.isEmpty());
    int bad = 0, midWrite = 0;
    for (int k = 0; k < kills; ++k) {
        const Kind &kind = all.at(k % all.size());
        SCOPED_TRACE(std::string(kind.name) + " kill " + std::to_string(k));
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKindVar), QString::fromLatin1(kind.name));
        env.insert(QStringLiteral("TAGWRIGHT_HOME"), home.path());
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=KillCampaign.Child")});
        ASSERT_TRUE(child.waitForStarted(30000));
        QByteArray out;
        QDeadlineTimer deadline(60000);
        while (!out.contains("ready\n") && child.state() == QProcess::Running && !deadline.hasExpired()) {
            child.waitForReadyRead(200);
            out += child.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("ready\n")) << out.constData() << child.readAllStandardError().constData();
        // Kill at a random moment within the next few saves.
        QThread::usleep(random.bounded(30000));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(30000));

        const QByteArray ref0 = readAll(QDir(home.path()).filePath(QStringLiteral("ref0")));
        const QByteArray ref1 = readAll(QDir(home.path()).filePath(QStringLiteral("ref1")));
        ASSERT_NE(ref0, ref1);
        // The reference copies are made with the program's own paths set to this home.
        qputenv("TAGWRIGHT_HOME", QFile::encodeName(home.path()));
        AppPaths::init();
        const QString target = kind.target();
        const QByteArray now = readAll(target);
        if (now != ref0 && now != ref1) {
            ++bad;
            ADD_FAILURE() << target.toStdString() << " holds neither content (" << now.size() << " bytes)";
        }
        if (!strayFiles(home.path()).isEmpty())
            ++midWrite; // killed while a temporary file existed
        // The next save (as after a restart) clears what the killed one left.
        if (kind.save(0) == false)
            ADD_FAILURE() << "the save after the kill failed";
        EXPECT_TRUE(strayFiles(home.path()).isEmpty()) << strayFiles(home.path()).join(QStringLiteral(", ")).toStdString();
        qunsetenv("TAGWRIGHT_HOME");
    }
    std::printf("kills: %d, files neither old nor new: %d, kills that left a temporary file: %d\n", kills, bad,
                midWrite);
}
