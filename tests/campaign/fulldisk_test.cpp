// Full disk: every kind of save the program makes, of sizes from a few bytes to a few megabytes,
// onto a real small file system left with just about that much room. Each save either writes the
// new content whole or fails, says why, and leaves the old file byte for byte.
#include "document/documentsession.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "search/searchhistory.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"
#include "support/smallfs.h"
#include "support/testenv.h"
#include "util/inifile.h"
#include "util/utility.h"

#include <QFile>
#include <QSettings>

#include <functional>

using namespace tw;

namespace {

// One kind of save: its file, and how the program writes a content of about `size` bytes. The
// answer is false with `why` on failure; `written` receives the exact bytes a success leaves.
struct Kind {
    const char *name;
    std::function<QString()> file;
    std::function<bool(qsizetype size, QByteArray *written, QString *why)> save;
};

QByteArray pageText(qsizetype size, char fill)
{
    QByteArray line = "<P>" + QByteArray(60, fill) + "</P>\r\n";
    QByteArray text = line.repeated(size / line.size() + 1);
    text.truncate(qMax<qsizetype>(1, size));
    return text;
}

class FullDiskCampaign : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        fs = std::make_unique<test::SmallFileSystem>(qint64(12) << 20);
        if (!fs->isMounted())
            GTEST_SKIP() << fs->reason().toStdString();
        // Every file of the program lives on the small file system.
        qputenv("TAGWRIGHT_HOME", QFile::encodeName(fs->path()));
        AppPaths::init();
    }
    void TearDown() override
    {
        doc.reset();
        model.reset();
        rich.reset();
        fs.reset();
        TempHome::TearDown();
    }

    QList<Kind> kinds()
    {
        return {
            {"document", [] { return AppPaths::dataFile(QStringLiteral("page.htm")); },
             [this](qsizetype size, QByteArray *written, QString *why) {
                 const QString page = AppPaths::dataFile(QStringLiteral("page.htm"));
                 if (doc->currentFile() != page && (!WriteFileBytes(page, "<P>") || !doc->PutFile(page)))
                     return false;
                 *written = pageText(size, char('a' + size % 26));
                 rich->setDocumentBytes(*written);
                 prompts.clear();
                 const bool ok = doc->Save();
                 *why = prompts.lastMessage();
                 // A failed save keeps the document changed; a good one marks it clean.
                 EXPECT_EQ(doc->isDirty(), !ok);
                 return ok;
             }},
            {"projects.dat", [] { return AppPaths::dataFile(QStringLiteral("projects.dat")); },
             [](qsizetype size, QByteArray *written, QString *why) {
                 IniFile ini(AppPaths::dataFile(QStringLiteral("projects.dat")));
                 const QString value = QString(size, QLatin1Char('p'));
                 ini.setValue(QStringLiteral("import"), QStringLiteral("1"), value);
                 *written = "[import]\r\n1=" + value.toUtf8() + "\r\n";
                 return ini.save(why);
             }},
            {"twfnd.mru", [] { return SearchHistory::findHistoryPath(); },
             [](qsizetype size, QByteArray *written, QString *why) {
                 QStringList entries;
                 written->clear();
                 for (qsizetype n = 0; n < size; n += 42) {
                     entries << QStringLiteral("entry %1 ").arg(n).leftJustified(40, QLatin1Char('s'));
                     *written += entries.last().toUtf8() + "\r\n";
                 }
                 *why = QStringLiteral("(no reason given)");
                 return SearchHistory::save(SearchHistory::findHistoryPath(), entries);
             }},
            {"ct.dat", [] { return AppPaths::dataFile(QStringLiteral("ct.dat")); },
             [](qsizetype size, QByteArray *written, QString *why) {
                 *written = QByteArray("Tag\x86<B>\x87</B>\r\n").repeated(size / 14 + 1);
                 return WriteFileBytes(AppPaths::dataFile(QStringLiteral("ct.dat")), *written, why);
             }},
            {"autotag.tws", [] { return DocumentSession::templatePath(); },
             [](qsizetype size, QByteArray *written, QString *why) {
                 const QByteArray text = pageText(size, 't');
                 *written = text + "\r\n";
                 return WriteTextFile(DocumentSession::templatePath(), text, why);
             }},
            {"settings", [] { return QSettings(QStringLiteral("Corvane"), QStringLiteral("Tagwright")).fileName(); },
             [](qsizetype size, QByteArray *written, QString *why) {
                 Settings s;
                 s.associations = QString(size, QLatin1Char('a'));
                 const bool ok = SettingsStore::SaveSettings(s, WindowSettings(), QString());
                 QFile f(QSettings(QStringLiteral("Corvane"), QStringLiteral("Tagwright")).fileName());
                 *written = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                 *why = QStringLiteral("(no reason given)");
                 return ok;
             }},
        };
    }

    std::unique_ptr<test::SmallFileSystem> fs;
    Settings settings;
    std::unique_ptr<EditorControl> rich;
    std::unique_ptr<Document> model;
    std::unique_ptr<DocumentSession> doc;
};

TEST_F(FullDiskCampaign, EverySaveWritesTheNewFileWholeOrKeepsTheOldOne)
{
    rich = std::make_unique<EditorControl>();
    model = std::make_unique<Document>(rich.get());
    doc = std::make_unique<DocumentSession>(model.get(), &settings);
    const qsizetype sizes[] = {5, 700, 4000, 12000, 70000, 600000, 3000000};
    // Free space left, relative to the new content's size (in whole blocks): clearly short, a block
    // short, about even, a block to spare, plenty.
    const qint64 margins[] = {-65536, -4096, 0, 4096, 65536};
    int saves = 0, failed = 0, succeeded = 0;
    for (const Kind &kind : kinds()) {
        for (qsizetype size : sizes) {
            for (qint64 margin : margins) {
                SCOPED_TRACE(std::string(kind.name) + " size " + std::to_string(size) + " margin "
                             + std::to_string(margin));
                fs->release();
                // A good file to start from, written while there is room.
                QByteArray old, ignored;
                QString why;
                ASSERT_TRUE(kind.save(size / 2 + 3, &old, &why)) << why.toStdString();
                const QString file = kind.file();
                ASSERT_TRUE(readFile(file) == old);
                if (!fs->leaveFree(qMax<qint64>(0, (qint64(size) + margin) / 4096 * 4096)))
                    continue; // the file system cannot be filled to exactly that much room
                QByteArray fresh;
                why.clear();
                const bool ok = kind.save(size, &fresh, &why);
                ++saves;
                if (ok) {
                    ++succeeded;
                    EXPECT_TRUE(readFile(file) == fresh) << "the new file is not whole";
                } else {
                    ++failed;
                    EXPECT_TRUE(readFile(file) == old) << "the old file was changed";
                    EXPECT_FALSE(why.isEmpty());
                }
                // Clearly short of room, nothing can have been written.
                if (margin <= -65536 && size > 65536)
                    EXPECT_FALSE(ok);
                // With plenty of room, every save goes through.
                if (margin >= 65536)
                    EXPECT_TRUE(ok) << why.toStdString();
            }
        }
        fs->release();
        QFile::remove(kind.file()); // room for the next kind
    }
    fs->release();
    std::printf("full-disk saves: %d (%d written, %d refused, originals lost: 0 unless reported above)\n", saves,
                succeeded, failed);
    EXPECT_GE(saves, 50);
    EXPECT_GT(failed, 0);
    EXPECT_GT(succeeded, 0);
}

} // namespace
