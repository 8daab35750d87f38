#include "support/smallfs.h"
#include "support/testenv.h"
#include "util/filesave.h"
#include "util/inifile.h"
#include "util/utility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

#include <csignal>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tw;

namespace {

struct stat statOf(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        ADD_FAILURE() << "cannot stat " << path.toStdString();
    return st;
}

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// What a folder holds, hidden names included, less the full disk's filler.
QStringList namesIn(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

// Every way the program writes a file of its own, each fed about `size` bytes.
struct Writer
{
    const char *name;
    std::function<bool(const QString &path, int size, QString *error)> write;
};

const Writer kWriters[] = {
    {"document bytes",
     [](const QString &p, int size, QString *error) {
         const QByteArray body(size - 3, 'd');
         return WriteFileBytes(p, {QByteArrayView("\xEF\xBB\xBF"), QByteArrayView(body)}, error);
     }},
    {"text file", [](const QString &p, int size, QString *error) { return WriteTextFile(p, QByteArray(size - 2, 't'), error); }},
    {"INI file (projects, window placement)",
     [](const QString &p, int size, QString *error) {
         IniFile ini(p);
         ini.load();
         for (int i = 0; i * 100 < size; ++i)
             ini.setValue(QStringLiteral("Project %1").arg(i), QStringLiteral("Path"), QString(80, QLatin1Char('p')));
         return ini.save(error);
     }},
};
// The search histories are saved through the same writer; their case is in the search tests.

class Saving : public test::TempHome
{
};

// A file system with `free` bytes left, for the full-disk cases.
class SavingOnSmallDisk : public Saving
{
protected:
    void SetUp() override
    {
        Saving::SetUp();
        if (!fs.isMounted())
            GTEST_SKIP() << fs.reason().toStdString();
    }
    test::SmallFileSystem fs{256 * 1024};
};

TEST_F(SavingOnSmallDisk, FullDiskFailsWithTheReasonAndKeepsTheOldFileWhole)
{
    // A 12,000-byte save with 8 KB free, onto a file of its own and onto one with a second hard
    // link (written in place).
    for (const bool linked : {false, true}) {
        for (const Writer &writer : kWriters) {
            SCOPED_TRACE(std::string(writer.name) + (linked ? ", hard-linked" : ""));
            const QString p = fs.filePath(QStringLiteral("page.htm"));
            const QString link = fs.filePath(QStringLiteral("other-name.htm"));
            const QByteArray old = QByteArray("old content\r\n").repeated(200);
            QFile::remove(p);
            QFile::remove(link);
            ASSERT_TRUE(WriteFileBytes(p, old));
            if (linked)
                ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(link).constData()), 0);
            const QStringList before = namesIn(fs.path());
            ASSERT_TRUE(fs.leaveFree(8192));

            QString error;
            EXPECT_FALSE(writer.write(p, 12000, &error));
            EXPECT_EQ(error, QStringLiteral("No space left on device"));
            EXPECT_EQ(readFile(p), old);
            if (linked)
                EXPECT_EQ(readFile(link), old);
            EXPECT_EQ(namesIn(fs.path()), before) << "no temporary or copy left behind";

            fs.release();
            EXPECT_TRUE(writer.write(p, 12000, &error)) << error.toStdString();
            EXPECT_GE(readFile(p).size(), 11000);
            if (linked)
                EXPECT_EQ(readFile(link), readFile(p));
        }
    }
}

TEST_F(SavingOnSmallDisk, BatchFileThatDoesNotFitFailsAloneAndTheOthersAreSaved)
{
    // The big file fits neither beside the others' temporaries nor once they took their files'
    // place; the last one fits only once those before it gave back their old content's room. The
    // others are saved, keep their modes, and nothing of the batch stays behind.
    const QByteArray old = QByteArray("old\r\n").repeated(1000);
    const QStringList names = {QStringLiteral("a.htm"), QStringLiteral("big.htm"), QStringLiteral("b.htm"),
                               QStringLiteral("c.htm")};
    for (const QString &name : names)
        ASSERT_TRUE(WriteFileBytes(fs.filePath(name), old));
    ASSERT_EQ(::chmod(QFile::encodeName(fs.filePath(QStringLiteral("b.htm"))).constData(), 0604), 0);
    ASSERT_TRUE(fs.leaveFree(44 * 1024));

    SaveBatch batch;
    QString error;
    const QByteArray small = QByteArray("new\n").repeated(4000); // 16,000 bytes each
    EXPECT_TRUE(batch.add(fs.filePath(QStringLiteral("a.htm")), {small}, &error)) << error.toStdString();
    EXPECT_FALSE(batch.add(fs.filePath(QStringLiteral("big.htm")), {QByteArray(100 * 1024, 'x')}, &error));
    EXPECT_EQ(error, QStringLiteral("No space left on device"));
    EXPECT_TRUE(batch.add(fs.filePath(QStringLiteral("b.htm")), {small}, &error)) << error.toStdString();
    EXPECT_TRUE(batch.add(fs.filePath(QStringLiteral("c.htm")), {small}, &error)) << error.toStdString();
    EXPECT_TRUE(batch.commit().isEmpty());

    EXPECT_EQ(readFile(fs.filePath(QStringLiteral("big.htm"))), old);
    for (const char *name : {"a.htm", "b.htm", "c.htm"})
        EXPECT_EQ(readFile(fs.filePath(QLatin1String(name))), small) << name;
    EXPECT_EQ(statOf(fs.filePath(QStringLiteral("b.htm"))).st_mode & 07777, 0604u);
    EXPECT_EQ(namesIn(fs.path()), (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm"),
                                               QStringLiteral("big.htm"), QStringLiteral("c.htm")}));
}

// A file that cannot take its new content's place at the commit (here it became a folder since)
// is listed with the reason; its temporary goes, the other files are saved.
TEST_F(Saving, BatchFailureAtTheCommitIsThatFileOnly)
{
    const QString a = writeFile(QStringLiteral("site/a.htm"), "old a");
    const QString b = writeFile(QStringLiteral("site/b.htm"), "old b");
    const QString c = writeFile(QStringLiteral("site/c.htm"), "old c");
    SaveBatch batch;
    QString error;
    for (const QString &file : {a, b, c})
        ASSERT_TRUE(batch.add(file, {QByteArrayView("new")}, &error)) << error.toStdString();
    ASSERT_TRUE(QFile::remove(b));
    ASSERT_TRUE(QDir().mkpath(b + QStringLiteral("/inside")));

    const QList<SaveBatch::Failure> failed = batch.commit();
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].path, b);
    EXPECT_EQ(failed[0].reason, QStringLiteral("Is a directory"));
    EXPECT_EQ(readFile(a), QByteArray("new"));
    EXPECT_EQ(readFile(c), QByteArray("new"));
    EXPECT_EQ(namesIn(path(QStringLiteral("site"))),
              (QStringList{QStringLiteral("a.htm"), QStringLiteral("b.htm"), QStringLiteral("c.htm")}));
}

// A batch removes what killed saves left of its own files, and nothing else: not a leftover of
// another file, not the temporary of a save under way (it holds its lock).
TEST_F(Saving, BatchRemovesLeftoversOfItsFilesOnly)
{
    const QString tag = QLatin1String(kSaveTemporaryTag);
    const QString a = writeFile(QStringLiteral("a.htm"), "old");
    const QString b = writeFile(QStringLiteral("b.htm"), "old");
    const QString c = writeFile(QStringLiteral("c.htm"), "old");
    writeFile(QStringLiteral(".a.htm") + tag + QStringLiteral("Xy12Zq"), "left by a kill");
    const QString ofOther = writeFile(QStringLiteral(".b.htm") + tag + QStringLiteral("Xy12Zq"), "left by a kill");
    const QString live = writeFile(QStringLiteral(".c.htm") + tag + QStringLiteral("Ab34Cd"), "being written");
    const int liveFd = ::open(QFile::encodeName(live).constData(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    SaveBatch batch;
    ASSERT_TRUE(batch.add(a, {QByteArrayView("new")}, nullptr));
    ASSERT_TRUE(batch.add(c, {QByteArrayView("new")}, nullptr));
    EXPECT_TRUE(batch.commit().isEmpty());
    ::close(liveFd);

    QStringList left = namesIn(home());
    QStringList expected{QFileInfo(ofOther).fileName(), QFileInfo(live).fileName(), QStringLiteral("a.htm"),
                         QStringLiteral("b.htm"), QStringLiteral("c.htm")};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readFile(a), QByteArray("new"));
    EXPECT_EQ(readFile(b), QByteArray("old"));
}

TEST_F(Saving, LongestFileNamesCanBeSaved)
{
    // The temporary file's name must fit the file system's limit of 255 bytes too.
    struct Case { const char *what; QByteArray name; qsizetype bytes; };
    const Case cases[] = {
        {"ASCII", QByteArray(245, 'n') + ".htm", 249},
        {"ASCII", QByteArray(246, 'n') + ".htm", 250},
        {"ASCII", QByteArray(251, 'n') + ".htm", 255},
        {"two-byte characters", QByteArray("\xC3\xA9").repeated(125) + "x.htm", 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.bytes) + " bytes");
        ASSERT_EQ(c.name.size(), c.bytes);
        const QString p = QDir(home()).filePath(QFile::decodeName(c.name));
        QString error;
        EXPECT_TRUE(WriteFileBytes(p, QByteArray("first"), &error)) << error.toStdString();
        EXPECT_TRUE(WriteFileBytes(p, QByteArray("second"), &error)) << error.toStdString();
        EXPECT_EQ(readFile(p), QByteArray("second"));
        EXPECT_EQ(namesIn(home()), QStringList{QFile::decodeName(c.name)});
        QFile::remove(p);
    }
}

TEST_F(Saving, OtherNamesModeAndOwnerOfTheFileAreKept)
{
    const QString p = writeFile(QStringLiteral("site/page.htm"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0640), 0);
    const QString hard = path(QStringLiteral("hard.htm"));
    ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(hard).constData()), 0);
    const QString soft = path(QStringLiteral("soft.htm"));
    ASSERT_EQ(::symlink("site/page.htm", QFile::encodeName(soft).constData()), 0);
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 4321, 4322), 0);

    for (const QString &name : {p, hard, soft}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray text = "saved through " + QFile::encodeName(name);
        QString error;
        ASSERT_TRUE(WriteFileBytes(name, text, &error)) << error.toStdString();
        for (const QString &other : {p, hard, soft})
            EXPECT_EQ(readFile(other), text);
        const struct stat st = statOf(p);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(st.st_ino, statOf(hard).st_ino);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(st.st_uid, 4321u);
            EXPECT_EQ(st.st_gid, 4322u);
        }
        EXPECT_TRUE(S_ISLNK(statOf(soft).st_mode));
        EXPECT_EQ(namesIn(path(QStringLiteral("site"))), QStringList{QStringLiteral("page.htm")});
    }

    // A file of another owner with no other name is replaced whole and keeps its owner as well.
    const QString single = writeFile(QStringLiteral("single.htm"), "old");
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(single).constData(), 4321, 4322), 0);
        const ino_t before = statOf(single).st_ino;
        ASSERT_TRUE(WriteFileBytes(single, QByteArray("new")));
        EXPECT_NE(statOf(single).st_ino, before);
        EXPECT_EQ(statOf(single).st_uid, 4321u);
        EXPECT_EQ(statOf(single).st_gid, 4322u);
    }
}

// Saves the file named by TW_SAVE_AS_NOBODY after giving up root.
TEST(SavingAsAnotherUser, Child)
{
    const QString target = qEnvironmentVariable("TW_SAVE_AS_NOBODY");
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as the child of SavingAsAnotherUser.OwnerIsKeptByWritingInPlace";
    ASSERT_EQ(::setgid(65534), 0);
    ASSERT_EQ(::setuid(65534), 0);
    QString error;
    EXPECT_TRUE(WriteFileBytes(target, QByteArray("saved by another user"), &error)) << error.toStdString();
}

TEST(SavingAsAnotherUser, OwnerIsKeptByWritingInPlace)
{
    // A file others may write, in a folder others may write: a user who cannot give the new file
    // its owner writes over the old one instead.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file another owner and to start a child as another user";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QString p = dir.filePath(QStringLiteral("shared.htm"));
    ASSERT_TRUE(WriteFileBytes(p, QByteArray("old")));
    ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0666), 0);
    const ino_t before = statOf(p).st_ino;

    QTemporaryDir scratch;
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0777), 0);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TW_SAVE_AS_NOBODY"), p);
    env.insert(QStringLiteral("TMPDIR"), scratch.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SavingAsAnotherUser.Child")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    ASSERT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

    EXPECT_EQ(readFileBytes(p), QByteArray("saved by another user"));
    const struct stat st = statOf(p);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(st.st_ino, before);
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("shared.htm")});
}

TEST_F(SavingOnSmallDisk, FolderThatTakesNoNewFilesIsSavedInPlace)
{
    // An immutable folder refuses new names even to root, while its files stay writable.
    const QString dir = fs.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString p = QDir(dir).filePath(QStringLiteral("page.htm"));
    ASSERT_TRUE(WriteFileBytes(p, QByteArray("old")));
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0 || (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags)) != 0) {
        ::close(fd);
        GTEST_SKIP() << "cannot make a folder immutable here (needs root and a file system that allows it)";
    }
    const ino_t before = statOf(p).st_ino;
    QString error;
    const bool saved = WriteFileBytes(p, QByteArray("new content, longer than the old"), &error);
    const bool madeNew = WriteFileBytes(QDir(dir).filePath(QStringLiteral("new.htm")), QByteArray("x"));
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);

    EXPECT_TRUE(saved) << error.toStdString();
    EXPECT_EQ(readFile(p), QByteArray("new content, longer than the old"));
    EXPECT_EQ(statOf(p).st_ino, before);
    EXPECT_FALSE(madeNew);
    EXPECT_EQ(namesIn(dir), QStringList{QStringLiteral("page.htm")});
    // The copy of the old content went to the data directory and is gone again.
    EXPECT_TRUE(QDir(home()).entryList({QStringLiteral("*") + QLatin1String(kSpareCopyTag) + QLatin1Char('*')},
                                       QDir::Files | QDir::Hidden).isEmpty());
}

// Saves the file named by TW_SAVE_UNTIL_KILLED over and over until the parent kills it.
TEST_F(Saving, ChildSavesUntilKilled)
{
    const QString target = qEnvironmentVariable("TW_SAVE_UNTIL_KILLED");
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledSaveLeavesNothingForLong";
    const QByteArray a(16 << 20, 'a'), b(16 << 20, 'b');
    for (int i = 0;; ++i)
        WriteFileBytes(target, i % 2 ? b : a);
}

// The pages a child saves in batches, beside the file it is given.
QStringList batchPages(const QString &file)
{
    QStringList pages;
    for (int i = 0; i < 8; ++i)
        pages << QFileInfo(file).dir().filePath(QStringLiteral("page%1.htm").arg(i));
    return pages;
}

// Saves the pages beside the file named by TW_SAVE_UNTIL_KILLED in batches, over and over, until
// the parent kills it.
TEST_F(Saving, ChildSavesBatchesUntilKilled)
{
    const QString target = qEnvironmentVariable("TW_SAVE_UNTIL_KILLED");
    if (target.isEmpty())
        GTEST_SKIP() << "runs only as the child of KilledBatchLeavesEachFileWhole";
    const QByteArray a(2 << 20, 'a'), b(2 << 20, 'b');
    for (int i = 0;; ++i) {
        SaveBatch batch;
        for (const QString &page : batchPages(target))
            batch.add(page, {QByteArrayView(i % 2 ? b : a)}, nullptr);
        batch.commit();
    }
}

// Starts a child that saves `file` until killed (the test `child` of this executable), and kills
// it `delayUs` after a name holding `tag` showed in `dir`; answers those names.
QStringList killWhileSaving(const QString &file, const QString &tag, const QString &dir, int delayUs,
                            const QString &child = QStringLiteral("Saving.ChildSavesUntilKilled"))
{
    QStringList caught;
    QTemporaryDir scratch;
    for (int attempt = 0; attempt < 10 && caught.isEmpty(); ++attempt) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TW_SAVE_UNTIL_KILLED"), file);
        env.insert(QStringLiteral("TMPDIR"), scratch.path()); // what a killed child leaves goes with the test
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + child});
        if (!process.waitForStarted())
            return {};
        for (int wait = 0; wait < 20000 && caught.isEmpty(); ++wait) {
            QThread::usleep(500);
            caught = namesIn(dir).filter(tag);
        }
        QThread::usleep(delayUs + 1000 * attempt);
        ::kill(pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
        caught = namesIn(dir).filter(tag);
    }
    return caught;
}

bool wholeVersion(const QByteArray &bytes)
{
    return bytes == "before" || bytes == QByteArray(16 << 20, 'a') || bytes == QByteArray(16 << 20, 'b');
}

TEST_F(Saving, KilledSaveLeavesNothingForLong)
{
    const QString p = writeFile(QStringLiteral("page.htm"), "before");
    const QString tag = QLatin1String(kSaveTemporaryTag);
    const QStringList leftovers = killWhileSaving(p, tag, home(), 0);
    ASSERT_FALSE(leftovers.isEmpty()) << "no save was caught part way";
    // Named after the document, so that it is recognised.
    EXPECT_TRUE(leftovers.first().startsWith(QStringLiteral(".page.htm") + tag)) << leftovers.first().toStdString();
    EXPECT_TRUE(wholeVersion(readFile(p)));

    // A save of another file leaves it alone; the next save of the document removes it.
    ASSERT_TRUE(WriteFileBytes(path(QStringLiteral("page.html")), QByteArray("other")));
    EXPECT_EQ(namesIn(home()).filter(tag), leftovers);
    ASSERT_TRUE(WriteFileBytes(p, QByteArray("after")));
    EXPECT_EQ(namesIn(home()), (QStringList{QStringLiteral("page.htm"), QStringLiteral("page.html")}));
    EXPECT_EQ(readFile(p), QByteArray("after"));
}

// Killed at any moment of a batch, every file is whole, old or new; what the batch left is hidden
// temporaries only, and the next batch of the same files removes them.
TEST_F(Saving, KilledBatchLeavesEachFileWhole)
{
    const QString dir = path(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString anchor = QDir(dir).filePath(QStringLiteral("anchor"));
    const QStringList pages = batchPages(anchor);
    for (const QString &page : pages)
        ASSERT_TRUE(WriteFileBytes(page, QByteArray("before")));
    const QString tag = QLatin1String(kSaveTemporaryTag);
    const QStringList leftovers =
        killWhileSaving(anchor, tag, dir, 2000, QStringLiteral("Saving.ChildSavesBatchesUntilKilled"));
    ASSERT_FALSE(leftovers.isEmpty()) << "no batch was caught part way";
    const QByteArray a(2 << 20, 'a'), b(2 << 20, 'b');
    for (const QString &page : pages) {
        const QByteArray bytes = readFile(page);
        EXPECT_TRUE(bytes == "before" || bytes == a || bytes == b) << page.toStdString();
    }
    for (const QString &name : namesIn(dir).filter(tag))
        EXPECT_TRUE(name.startsWith(QStringLiteral(".page"))) << name.toStdString();

    SaveBatch batch;
    for (const QString &page : pages)
        ASSERT_TRUE(batch.add(page, {QByteArrayView("after")}, nullptr));
    EXPECT_TRUE(batch.commit().isEmpty());
    EXPECT_TRUE(namesIn(dir).filter(tag).isEmpty()) << namesIn(dir).join(u' ').toStdString();
    for (const QString &page : pages)
        EXPECT_EQ(readFile(page), QByteArray("after"));
}

TEST_F(Saving, KilledSaveInPlaceLeavesAWholeCopyWhereTheFileIsNot)
{
    // A file with a second name is written in place, after a copy of its old content.
    const QString p = writeFile(QStringLiteral("site/page.htm"), "before");
    const QString link = path(QStringLiteral("other-name.htm"));
    ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(link).constData()), 0);
    const QString tag = QLatin1String(kSpareCopyTag);
    const QStringList copies = killWhileSaving(p, tag, path(QStringLiteral("site")), 3000); // into the overwrite
    ASSERT_FALSE(copies.isEmpty()) << "no save was caught part way";
    EXPECT_TRUE(copies.first().startsWith(QStringLiteral("page.htm") + tag)) << copies.first().toStdString();
    const QByteArray copy = readFile(path(QStringLiteral("site/")) + copies.first());
    EXPECT_TRUE(wholeVersion(readFile(p)) || wholeVersion(copy));
    EXPECT_EQ(statOf(p).st_ino, statOf(link).st_ino);
}

} // namespace
