// File names that are hard on programs (shell characters, line breaks, blanks at the ends, a
// backslash, bytes that are not UTF-8, 255 bytes, a twin differing by case) driven through the
// command line, Open, Save, Save As, Recent Files and the project store: each reaches its own
// file, nothing runs, nothing is written anywhere else.
#include "app/commandline.h"
#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "projects/projecttree.h"
#include "projects/projectview.h"
#include "support/windowtest.h"
#include "util/textcodec.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace tw;

namespace {

struct Name {
    const char *label;
    QByteArray bytes;
};

QList<Name> hostileNames()
{
    return {
        {"quotes", "say \"hi\" it's.htm"},
        {"blanks", "a  page with blanks.htm"},
        {"semicolon", "a;touch pwned;.htm"},
        {"ampersand", "a & touch pwned &.htm"},
        {"pipe", "a | touch pwned.htm"},
        {"dollar", "$(touch pwned).htm"},
        {"backticks", "`touch pwned`.htm"},
        {"newline", "line\nbreak.htm"},
        {"leading dash", "-reverse"},
        {"trailing blank", "trailing.htm "},
        {"backslash", "back\\slash.htm"},
        {"not utf-8", "caf\xe9.htm"},
        {"255 bytes", QByteArray(251, 'n') + ".htm"},
        {"case twin", "Twin.htm"},
    };
}

// The names in a folder as the file system holds them.
QSet<QByteArray> entries(const QByteArray &folder)
{
    QSet<QByteArray> names;
    if (DIR *d = opendir(folder.constData())) {
        while (dirent *e = readdir(d))
            if (qstrcmp(e->d_name, ".") != 0 && qstrcmp(e->d_name, "..") != 0)
                names.insert(QByteArray(e->d_name));
        closedir(d);
    }
    return names;
}

bool writeRaw(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

QByteArray readRaw(const QByteArray &path)
{
    QFile f;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0 || !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("*missing*");
    return f.readAll();
}

class HostileNames : public test::WindowTest
{
protected:
    void TearDown() override
    {
        // Qt cannot remove a name that is not UTF-8; the system call can.
        for (const char *sub : {"/names", "/saved"}) {
            const QByteArray folder = QFile::encodeName(home()) + sub;
            for (const QByteArray &e : entries(folder))
                ::unlink((folder + '/' + e).constData());
        }
        WindowTest::TearDown();
    }

    // A name run by a shell would have made a file "pwned" in the folder it ran in.
    bool somethingRan() const
    {
        const QByteArray home8 = QFile::encodeName(home());
        return QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))) || entries(home8).contains("pwned")
               || entries(home8 + "/names").contains("pwned") || entries(home8 + "/saved").contains("pwned");
    }
};

TEST_F(HostileNames, EachNameReachesItsOwnFileThroughEveryWayIn)
{
    const QByteArray folder = QFile::encodeName(home()) + "/names";
    const QByteArray saveFolder = QFile::encodeName(home()) + "/saved";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)) && QDir().mkpath(QFile::decodeName(saveFolder)));
    ASSERT_TRUE(writeRaw(folder + "/twin.htm", "<P>the other twin</P>"));

    for (const Name &n : hostileNames()) {
        SCOPED_TRACE(n.label);
        const QByteArray full = folder + '/' + n.bytes;
        const QByteArray content = "<P>" + QByteArray(n.label) + "</P>";
        ASSERT_TRUE(writeRaw(full, content));
        const QSet<QByteArray> before = entries(folder);
        const bool representable = TextCodec::isValidUtf8(full);

        // The command line: one argument is one whole name, whatever it holds.
        const CommandLine cl = ParseCommandLine({"tagwright", "--", full});
        ASSERT_EQ(cl.mode, CommandLine::Mode::Editor);
        EXPECT_EQ(cl.document, full);
        QString name, problem;
        EXPECT_EQ(FileNameFromBytes(cl.document, &name, &problem), representable);

        // Open through the file dialog (it hands over the name as Qt shows it).
        const QString shown = QFile::decodeName(full);
        w->document()->setDirty(false);
        prompts.answerFile(shown);
        action("mnuOpen")->trigger();
        if (!representable) {
            EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("not valid UTF-8")));
            EXPECT_NE(w->document()->currentFile(), shown);
            EXPECT_TRUE(entries(folder) == before);
            EXPECT_EQ(readRaw(full), content);
            continue;
        }
        ASSERT_EQ(w->document()->currentFile(), name);
        EXPECT_EQ(rich->documentBytes(), content);

        // Save writes that file and nothing else.
        rich->setSelStart(0);
        rich->setSelText(QStringLiteral("edited "));
        ASSERT_TRUE(w->document()->Save());
        EXPECT_EQ(readRaw(full), "edited " + content);
        EXPECT_TRUE(entries(folder) == before);

        // Save As the same name in another folder makes exactly that one file.
        // (Save As adds ".htm" to a name without an extension.)
        const QSet<QByteArray> savedBefore = entries(saveFolder);
        prompts.answerFile(QFile::decodeName(saveFolder + '/' + n.bytes));
        ASSERT_TRUE(w->document()->SaveAs());
        const QByteArray savedName = n.bytes.contains('.') ? n.bytes : n.bytes + ".htm";
        EXPECT_TRUE(entries(saveFolder) == savedBefore + QSet<QByteArray>{savedName});
        EXPECT_EQ(readRaw(saveFolder + '/' + savedName), "edited " + content);
    }
    EXPECT_EQ(readRaw(folder + "/twin.htm"), "<P>the other twin</P>");
    EXPECT_FALSE(somethingRan());
}

TEST_F(HostileNames, RecentFilesAndTheProjectStoreKeepEachNameWhole)
{
    const QByteArray folder = QFile::encodeName(home()) + "/names";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
    QStringList kept;
    for (const Name &n : hostileNames()) {
        const QByteArray full = folder + '/' + n.bytes;
        ASSERT_TRUE(writeRaw(full, "<P>x</P>"));
        if (!TextCodec::isValidUtf8(full))
            continue;
        const QString path = QFile::decodeName(full);
        w->document()->setDirty(false);
        prompts.answerFile(path);
        action("mnuOpen")->trigger();
        ASSERT_EQ(w->document()->currentFile(), path) << n.label;
        ProjectView *pane = w->findChild<ProjectView *>(QStringLiteral("project"));
        ASSERT_TRUE(pane);
        bool listed = false;
        for (ProjectNode *c : pane->tree().recentFiles()->children)
            listed = listed || c->tag == path;
        if (path.contains(QLatin1Char('\n'))) {
            EXPECT_FALSE(listed) << n.label; // a stored line cannot hold it
            continue;
        }
        EXPECT_TRUE(listed) << n.label;
        kept << path;
    }
    w->document()->setDirty(false);
    w->close();
    w.reset();
    startWindow();
    ProjectView *pane = w->findChild<ProjectView *>(QStringLiteral("project"));
    QStringList back;
    for (ProjectNode *c : pane->tree().recentFiles()->children)
        back << c->tag;
    for (const QString &p : kept)
        EXPECT_TRUE(back.contains(p)) << p.toStdString();
    EXPECT_FALSE(somethingRan());
}

} // namespace
