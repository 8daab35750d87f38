// The document model on an editor control of its own: loads and saves byte for byte and reports
// each failure with its reason; no window and no questions.
#include "document/document.h"
#include "platform/editorcontrol.h"
#include "support/docgen.h"
#include "support/smallfs.h"
#include "support/testenv.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace tw;

namespace {

class DocumentModel : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        rich = std::make_unique<EditorControl>();
        doc = std::make_unique<Document>(rich.get());
    }
    void TearDown() override
    {
        doc.reset();
        rich.reset();
        TempHome::TearDown();
    }
    // Saves under the document's own path, as Save does.
    bool save()
    {
        if (!doc->write(doc->path()).ok())
            return false;
        doc->markSaved(doc->path());
        return true;
    }

    std::unique_ptr<EditorControl> rich;
    std::unique_ptr<Document> doc;
};

TEST_F(DocumentModel, OpenThenSaveIsByteIdenticalAndSoIsTypeThenUndo)
{
    for (const test::GeneratedDoc &d : test::generatedDocuments()) {
        SCOPED_TRACE(d.name.toStdString());
        const QString p = writeFile(QStringLiteral("doc.htm"), d.bytes);
        ASSERT_TRUE(doc->load(p).ok());
        EXPECT_FALSE(doc->isModified());
        ASSERT_TRUE(save());
        EXPECT_EQ(readFile(p), d.bytes);

        rich->setSelStart(rich->textLength() / 2);
        rich->setSelText(QStringLiteral("typed \u20ac\u4e2d"));
        EXPECT_TRUE(doc->isModified());
        while (rich->isUndoAvailable())
            rich->undo();
        ASSERT_TRUE(save());
        EXPECT_EQ(readFile(p), d.bytes);
    }
}

TEST_F(DocumentModel, EnterInsertsTheDocumentsOwnLineBreak)
{
    struct Case { QByteArray content; QByteArray expected; };
    const Case cases[] = {
        {"a\r\nb", "a\r\nX\r\nb"},
        {"a\nb", "a\nX\nb"},
        {"a\rb", "a\rX\rb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const QString p = writeFile(QStringLiteral("breaks.htm"), c.content);
        ASSERT_TRUE(doc->load(p).ok());
        rich->setSelStart(1);
        rich->setFocus();
        QTest::keyClick(rich.get(), Qt::Key_Return);
        QTest::keyClicks(rich.get(), QStringLiteral("X"));
        ASSERT_TRUE(save());
        EXPECT_EQ(readFile(p), c.expected);
    }
}

TEST_F(DocumentModel, LoadingSetsPathCaptionAndCleanStateAndAnEditMarksItOnce)
{
    QSignalSpy modified(doc.get(), &Document::modifiedChanged);
    const QString p = writeFile(QStringLiteral("My Page; \"q\" \u00e9.htm"), "<P>x</P>");
    ASSERT_TRUE(doc->load(p).ok());
    EXPECT_EQ(doc->caption(), QStringLiteral("My Page; \"q\" \u00e9.htm - Tagwright *BETA*"));
    EXPECT_EQ(doc->path(), p);
    EXPECT_FALSE(doc->isModified());
    modified.clear();
    rich->setSelText(QStringLiteral("y"));
    rich->setSelText(QStringLiteral("z"));
    EXPECT_TRUE(doc->isModified());
    ASSERT_EQ(modified.size(), 1);
    EXPECT_TRUE(modified.first().first().toBool());
}

TEST_F(DocumentModel, ExchangingTheWholeTextIsOneEditThatMarksTheDocument)
{
    const QString p = writeFile(QStringLiteral("whole.htm"), "old text");
    ASSERT_TRUE(doc->load(p).ok());
    rich->replaceAllText(QStringLiteral("new text"));
    EXPECT_TRUE(doc->isModified());
    rich->undo();
    EXPECT_EQ(rich->documentBytes(), QByteArray("old text"));
    EXPECT_FALSE(rich->isUndoAvailable());
}

TEST_F(DocumentModel, AFailedLoadSaysWhyAndChangesNothing)
{
    const QString good = writeFile(QStringLiteral("good.htm"), "keep");
    ASSERT_TRUE(doc->load(good).ok());
    QDir(home()).mkdir(QStringLiteral("folder"));

    struct Case { const char *name; QString path; Document::LoadResult::Status status; QString reason; };
    const Case cases[] = {
        {"missing", path(QStringLiteral("missing.htm")), Document::LoadResult::Missing, {}},
        {"a folder", path(QStringLiteral("folder")), Document::LoadResult::Missing, {}},
        {"end-of-file byte", writeFile(QStringLiteral("bin.htm"), "text\x1a"), Document::LoadResult::Binary, {}},
        // A regular file whose read the system refuses: the system's own words come back.
        {"read refused", QStringLiteral("/proc/self/mem"), Document::LoadResult::Unreadable,
         QStringLiteral("Input/output error")},
        {"name not valid UTF-8", path(QStringLiteral("caf\ufffd.htm")), Document::LoadResult::BadName, {}},
    };
    // The last name is refused because a file whose raw name is not UTF-8 is listed under it.
    const QByteArray rawName = QFile::encodeName(home()) + "/caf\xe9.htm";
    const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Document::LoadResult result = doc->load(c.path);
        EXPECT_EQ(result.status, c.status);
        EXPECT_FALSE(result.reason.isEmpty());
        if (!c.reason.isEmpty())
            EXPECT_TRUE(result.reason.contains(c.reason)) << result.reason.toStdString();
        EXPECT_EQ(doc->path(), good);
        EXPECT_EQ(rich->documentBytes(), QByteArray("keep"));
        EXPECT_FALSE(doc->isModified());
    }
}

TEST_F(DocumentModel, AnEightBitDocumentRefusesWhatItCannotStoreUnlessToldToSwitchToUtf8)
{
    const QString p = writeFile(QStringLiteral("latin.htm"), "caf\xe9");
    ASSERT_TRUE(doc->load(p).ok());
    EXPECT_EQ(doc->encoding(), DocumentCodec::Encoding::EightBit);
    rich->setSelStart(0);
    rich->setSelText(QStringLiteral("\u4e2d"));
    EXPECT_EQ(doc->write(p).status, Document::SaveResult::NotRepresentable);
    EXPECT_EQ(readFile(p), QByteArray("caf\xe9"));
    EXPECT_EQ(doc->encoding(), DocumentCodec::Encoding::EightBit);
    EXPECT_TRUE(doc->isModified());
    ASSERT_TRUE(doc->write(p, Document::Unrepresentable::WriteUtf8).ok());
    EXPECT_EQ(readFile(p), QByteArray("\xe4\xb8\xad" "caf\xc3\xa9"));
    EXPECT_EQ(doc->encoding(), DocumentCodec::Encoding::Utf8);
}

TEST_F(DocumentModel, FullDiskKeepsTheFileTheTextAndTheChangedStateAndSaysWhy)
{
    test::SmallFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    const QByteArray old = QByteArray("<P>old paragraph</P>\r\n").repeated(100);
    const QString p = writeFile(fs.filePath(QStringLiteral("page.htm")), old);
    ASSERT_TRUE(doc->load(p).ok());
    rich->setSelText(QString(12000, QLatin1Char('x')));
    const QByteArray text = rich->documentBytes();
    ASSERT_TRUE(fs.leaveFree(8192));

    const Document::SaveResult result = doc->write(p);
    EXPECT_EQ(result.status, Document::SaveResult::WriteFailed);
    EXPECT_EQ(result.reason, QStringLiteral("No space left on device"));
    EXPECT_EQ(readFile(p), old);
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(rich->documentBytes(), text);

    fs.release();
    ASSERT_TRUE(save());
    EXPECT_EQ(readFile(p), text);
    EXPECT_FALSE(doc->isModified());
}

TEST_F(DocumentModel, TheTemplateLoadsAsTextAndKeepsThePathAndCaption)
{
    const QString page = writeFile(QStringLiteral("page.htm"), "page");
    ASSERT_TRUE(doc->load(page).ok());
    const QString caption = doc->caption();
    ASSERT_TRUE(Document::ensureDefaultTemplate());
    EXPECT_TRUE(readFile(Document::templatePath()).contains("\r\n"));
    writeFile(Document::templatePath(), "<T>\n");
    ASSERT_TRUE(doc->load(Document::templatePath(), Document::Load::AsTemplateText).ok());
    EXPECT_EQ(rich->documentBytes(), QByteArray("<T>\n"));
    EXPECT_EQ(rich->lineBreak(), EditorControl::LineBreak::Lf);
    EXPECT_EQ(doc->path(), page);
    EXPECT_EQ(doc->caption(), caption);
    EXPECT_FALSE(doc->isModified());

    // Loaded as a document, the template is the document like any file.
    ASSERT_TRUE(doc->load(Document::templatePath()).ok());
    EXPECT_EQ(doc->path(), Document::templatePath());
}

} // namespace
