/*
 * Checks the builder's file helpers against tables of cases and against real directories. It
 * covers the shown names and the "up" entries derived from paths, and the four file filters with
 * what each lets through. It lists a temporary directory that holds hidden, looping, dangling and
 * undecodable entries, and checks that the asynchronous lister delivers only its latest request.
 * It also checks the drive list, including a tmpfs volume that is unmounted during the test. The
 * Listing fixture gives each test its own QTemporaryDir, with helpers that create files from raw
 * bytes and turn result paths back into relative names. The mount test is skipped when a tmpfs
 * cannot be mounted.
 */
#include "projbuilder/builderfiles.h"
#include "projbuilder/directorylister.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tw;
using namespace tw::BuilderFiles;

namespace {

// DisplayName drops a final dot followed by a braced extension, so "my.page.{x}" becomes
// "my.page". A braced name with no dot before it is kept whole, and so is one whose last dot
// leaves "c}", which is not braced. UpText labels the parent entry with the last path component,
// ignoring a trailing slash, and labels a root with its own name. JoinPath adds no second slash
// after "/".
TEST(BuilderFiles, ShownNames)
{
    const struct
    {
        const char *name, *shown;
    } rows[] = {
        {"page.{0AFACED1-E828-11D1-9187-B532F1E9575D}", "page"},
        {"my.page.{x}", "my.page"},
        {"index.htm", "index.htm"},
        {"{x}", "{x}"}, // no extension at all
        {"a.{b.c}", "a.{b.c}"}, // the extension is "c}"
        {"README", "README"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(DisplayName(QString::fromUtf8(r.name)), QString::fromUtf8(r.shown)) << r.name;
    EXPECT_EQ(UpText(QStringLiteral("/home/me/web")), QStringLiteral(".. [web]"));
    EXPECT_EQ(UpText(QStringLiteral("/home/me/web/")), QStringLiteral(".. [web]"));
    // A root names itself rather than an empty "[]".
    EXPECT_EQ(UpText(QStringLiteral("/")), QStringLiteral(".. [/]"));
    EXPECT_EQ(UpText(QStringLiteral("C:\\")), QStringLiteral(".. [C:]"));
    EXPECT_EQ(JoinPath(QStringLiteral("/"), QStringLiteral("tmp")), QStringLiteral("/tmp"));
}

// The captions fix the order of the four filters. Matching goes by extension and ignores case
// (A.HTML, p.JPG). The names ".shtml" and a bare "htm" with no dot match no named filter, while
// "All Files(*.*)" takes every name, including the dotless README.
TEST(BuilderFiles, FiltersInOrderAndWhatTheyLetThrough)
{
    const QList<FileFilter> &f = Filters();
    ASSERT_EQ(f.size(), 4);
    EXPECT_EQ(f[0].caption, QStringLiteral("html files(*.htm,*.html)"));
    EXPECT_EQ(f[1].caption, QStringLiteral("Images(*.gif, *.jpg, *.bmp, *.ico)"));
    EXPECT_EQ(f[2].caption, QStringLiteral("html & Images(*.htm,*.html,*.gif,*.jpg,*.bmp,*.ico)"));
    EXPECT_EQ(f[3].caption, QStringLiteral("All Files(*.*)"));
    const struct
    {
        const char *name;
        bool html, images, both, all;
    } rows[] = {
        {"a.htm", true, false, true, true},     {"A.HTML", true, false, true, true},
        {"p.gif", false, true, true, true},     {"p.JPG", false, true, true, true},
        {"p.bmp", false, true, true, true},     {"p.ico", false, true, true, true},
        {"p.png", false, false, false, true},   {"README", false, false, false, true},
        {"x.shtml", false, false, false, true}, {"htm", false, false, false, true},
    };
    for (const auto &r : rows) {
        const QString n = QString::fromUtf8(r.name);
        EXPECT_EQ(Matches(f[0], n), r.html) << r.name;
        EXPECT_EQ(Matches(f[1], n), r.images) << r.name;
        EXPECT_EQ(Matches(f[2], n), r.both) << r.name;
        EXPECT_EQ(Matches(f[3], n), r.all) << r.name;
    }
}

// Each test gets a fresh temporary directory, which is removed with its contents when the fixture
// is destroyed; SetUp stops the test if the directory could not be created.
class Listing : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString p(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // Creates the file with open() on raw bytes, so names that are not valid UTF-8 reach the file
    // system unchanged. A failed ASSERT here ends only this helper, not the calling test.
    void touch(const QByteArray &name) const
    {
        const QByteArray full = QFile::encodeName(dir.path()) + '/' + name;
        const int fd = ::open(full.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << full.constData();
        ::close(fd);
    }
    // Turns the absolute paths of a listing into names relative to the temporary directory, so the
    // expectations do not depend on where it was created.
    QStringList names(const QStringList &paths) const
    {
        QStringList out;
        for (const QString &s : paths)
            out.append(QDir(dir.path()).relativeFilePath(s));
        return out;
    }
    QTemporaryDir dir;
};

// Hidden entries (.git, .h.htm), the self-referring link and the dangling gone.htm are left out,
// while the link "up" to the parent counts as a directory. Each list is sorted by name, and a name
// holding a line break is still shown under its own name.
TEST_F(Listing, DirectoriesThenFilteredFilesByNameWithoutHiddenOrBrokenEntries)
{
    for (const char *d : {"b", "A", "c", ".git"})
        ASSERT_TRUE(QDir().mkpath(p(d)));
    for (const QByteArray &f : {QByteArray("z.htm"), QByteArray("a.HTML"), QByteArray("x.gif"), QByteArray(".h.htm"),
                                QByteArray("two\nlines.htm"), QByteArray("bad\xff.htm")})
        touch(f);
    ASSERT_EQ(::symlink("loop", QFile::encodeName(p("loop")).constData()), 0); // points at itself
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(p("gone.htm")).constData()), 0);
    ASSERT_EQ(::symlink("..", QFile::encodeName(p("up")).constData()), 0);

    // Filter 0 is the html filter, so x.gif appears in neither list here.
    const BuilderFiles::Listing l = ListDirectory(dir.path(), Filters()[0]);
    ASSERT_TRUE(l.ok) << l.error.toStdString();
    EXPECT_EQ(names(l.directories), (QStringList{"A", "b", "c", "up"}));
    EXPECT_EQ(names(l.files), (QStringList{"a.HTML", "two\nlines.htm", "z.htm"}));
    // A name that would not lead back to its file is counted, not shown under a replaced name.
    EXPECT_EQ(l.unreadableNames, 1);

    // The same directory seen through the image filter keeps only x.gif among its files.
    const BuilderFiles::Listing images = ListDirectory(dir.path(), Filters()[1]);
    EXPECT_EQ(names(images.files), (QStringList{"x.gif"}));
    ::unlink((QFile::encodeName(dir.path()) + "/bad\xff.htm").constData()); // out of QTemporaryDir's reach
}

// A missing path and a plain file fail, as does a directory that the listing user may not read.
TEST_F(Listing, DirectoriesThatCannotBeReadFail)
{
    EXPECT_FALSE(ListDirectory(p("missing"), Filters()[3]).ok);
    touch("plain");
    EXPECT_FALSE(ListDirectory(p("plain"), Filters()[3]).ok);

    ASSERT_TRUE(QDir().mkpath(p("locked/inner")));
    ASSERT_EQ(::chmod(QFile::encodeName(p("locked")).constData(), 0), 0);
    // Root reads everything; as another user (on this thread only) the permissions count.
    const int was = ::setfsuid(65534);
    // The uid and the permissions are put back before the checks, so the rest of the test and the
    // removal of locked/inner run with the old rights.
    const BuilderFiles::Listing locked = ListDirectory(p("locked"), Filters()[3]);
    ::setfsuid(was);
    ::chmod(QFile::encodeName(p("locked")).constData(), 0755);
    EXPECT_FALSE(locked.ok);
    EXPECT_FALSE(locked.error.isEmpty());
}

// start returns an id for each request. A second start before the first finishes drops the first,
// so exactly one finished signal arrives, carrying the latest id and a listing of b. busy stays
// true until that delivery.
TEST(DirectoryLister, OnlyTheLatestListingArrivesAndAListerMayGoWhileListing)
{
    QTemporaryDir a, b;
    QFile(a.filePath(QStringLiteral("a.htm"))).open(QIODevice::WriteOnly);
    QFile(b.filePath(QStringLiteral("b.htm"))).open(QIODevice::WriteOnly);
    DirectoryLister lister;
    QSignalSpy finished(&lister, &DirectoryLister::finished);
    lister.start(a.path(), Filters()[0]);
    const int latest = lister.start(b.path(), Filters()[0]);
    EXPECT_TRUE(lister.busy());
    ASSERT_TRUE(finished.wait(5000));
    QTest::qWait(100); // the earlier one, had it not been dropped, would be here by now
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), latest);
    EXPECT_EQ(finished.at(0).at(1).value<BuilderFiles::Listing>().path, b.path());
    EXPECT_FALSE(lister.busy());

    {
        // The lister is destroyed right after start, while its listing of the whole root is under
        // way.
        DirectoryLister gone;
        gone.start(QDir::rootPath(), Filters()[3]);
    }
    QTest::qWait(50); // nothing may be delivered to it any more
}

// The drive list must start with the root, cover the home directory and leave out /proc. The
// freshly mounted tmpfs must appear as a ready drive of kind Volume.
TEST(BuilderDrives, RootHomeAndVolumesAndAVolumeThatWentAway)
{
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("vol"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);

    const QList<Drive> drives = Drives();
    ASSERT_GE(drives.size(), 2);
    EXPECT_EQ(drives[0].path, QDir::rootPath());
    EXPECT_TRUE(FindDrive(drives, QDir::homePath()));
    for (const Drive &d : drives)
        EXPECT_FALSE(d.path.startsWith(QLatin1String("/proc"))) << d.path.toStdString();
    const Drive *volume = FindDrive(drives, mountPoint);
    ASSERT_TRUE(volume) << "the mounted volume is a drive";
    EXPECT_EQ(volume->kind, Drive::Volume);
    EXPECT_TRUE(DriveReady(*volume));

    // A copy is taken because the check after the unmount uses the drive as it was listed before.
    const Drive gone = *volume;
    ASSERT_EQ(::umount(QFile::encodeName(mountPoint).constData()), 0);
    // Its directory is still there, empty; listing it would show the wrong place.
    EXPECT_FALSE(DriveReady(gone));
}

} // namespace
