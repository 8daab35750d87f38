// The document model on an editor control of its own: loads and saves byte for byte and reports
// each failure with its reason; no window and no questions.
#include "document/document.h"
#include "platform/editorcontrol.h"
#include "support/docgen.h"
#include "support/smallfs.h"
#include "support/testenv.h"
#include "util/textcodec.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace tw;

namespace {

// Gives each test a temporary home plus a fresh editor control and a Document bound to it by raw
// pointer.
class DocumentModel : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        rich = std::make_unique<EditorControl>();
        doc = std::make_unique<Document>(rich.get());
    }
    // The document is destroyed before the control it points at, then the home is removed.
    void TearDown() override
    {
        doc.reset();
        rich.reset();
        TempHome::TearDown();
    }
    // Saves under the document's own path, as Save does.
    bool save()
    {
        // write alone leaves the document modified; markSaved clears that, so a failed write
        // returns first and the document stays dirty.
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
    // For each generated document: load, save untouched and compare bytes; then insert non-ASCII
    // text in the middle, undo every step and save again, which must give the original bytes back.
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

// Return is pressed just after the first character; the saved file must show the break form the
// file already used, whether CR LF, LF or a lone CR.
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
    // The spy is cleared after loading so only the two edits count: the first must emit
    // modifiedChanged(true) once and the second nothing.
    QSignalSpy modified(doc.get(), &Document::modifiedChanged);
    const QString p = writeFile(QStringLiteral("My Page; \"q\" \u00e9.htm"), "<P>x</P>");
    ASSERT_TRUE(doc->load(p).ok());
    // The caption is the bare file name, with its semicolon, quotes and accent as they are,
    // followed by a fixed suffix.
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
    // replaceAllText must be a single undo step: one undo brings back the old bytes and leaves
    // nothing more to undo.
    rich->replaceAllText(QStringLiteral("new text"));
    EXPECT_TRUE(doc->isModified());
    rich->undo();
    EXPECT_EQ(rich->documentBytes(), QByteArray("old text"));
    EXPECT_FALSE(rich->isUndoAvailable());
}

// After each refused load the path, editor bytes and clean state must still be those of good.htm,
// and a reason must be given even where no exact wording is expected.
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
    // The raw call passes the non-UTF-8 byte to the file system as it is, without going through a
    // QString name.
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

TEST_F(DocumentModel, LargeFilesLoadByteForByteWhateverFallsOnAMegabyteBoundary)
{
    // Files are read in pieces; a sequence, a line break or the telling byte may fall on the seam.
    const qsizetype mb = qsizetype(1) << 20;
    // Short lines, as a laid-out line of megabytes takes the editor long to measure.
    auto around = [&](qsizetype at, const QByteArray &what, const QByteArray &fill = "abcdefg\n") {
        // replace overwrites the same number of bytes, so the size stays put: the default 8-byte
        // fill gives 16 MiB plus 56 bytes, fill a gives 2 MiB plus 7, and both seams at 1 MiB and
        // 2 MiB lie inside.
        QByteArray bytes = fill.repeated(2 * mb + 7);
        bytes.replace(at, what.size(), what);
        return bytes;
    };
    struct Case {
        const char *name;
        QByteArray bytes;
        Document::LoadResult::Status status;
        DocumentCodec::Encoding encoding;
        EditorControl::LineBreak lineBreak;
    };
    const auto Utf8 = DocumentCodec::Encoding::Utf8;
    const auto EightBit = DocumentCodec::Encoding::EightBit;
    const auto Loaded = Document::LoadResult::Loaded;
    const auto Lf = EditorControl::LineBreak::Lf;
    // A sequence cut short at the file's end, or an 8-bit byte found only in a later piece, makes
    // the whole file EightBit; a late 0x1A still makes it Binary, even after an 8-bit byte.
    const Case cases[] = {
        {"4-byte sequence across the seam, 1 byte before", around(mb - 1, "\xf0\x9f\x98\x80"), Loaded, Utf8, Lf},
        {"4-byte sequence across the seam, 2 bytes before", around(mb - 2, "\xf0\x9f\x98\x80"), Loaded, Utf8, Lf},
        {"4-byte sequence across the seam, 3 bytes before", around(mb - 3, "\xf0\x9f\x98\x80"), Loaded, Utf8, Lf},
        {"2-byte sequence across the second seam", around(2 * mb - 1, "\xc3\xa9"), Loaded, Utf8, Lf},
        {"CR LF split by the seam", around(mb - 1, "\r\n", "a"), Loaded, Utf8, EditorControl::LineBreak::CrLf},
        {"lone CR at the seam", around(mb - 1, "\rx", "a"), Loaded, Utf8, EditorControl::LineBreak::Cr},
        {"8-bit byte only after the first piece", around(mb + 10, "caf\xe9"), Loaded, EightBit, Lf},
        {"a sequence cut off at the very end", QByteArray("abcdefg\n").repeated(mb / 8) + "\xe2\x82", Loaded, EightBit, Lf},
        {"byte-order mark and a long text", "\xEF\xBB\xBF" + around(mb, "\xe2\x82\xac"), Loaded,
         DocumentCodec::Encoding::Utf8Bom, Lf},
        {"end-of-file byte only after the first piece", around(mb + 10, "\x1a"), Document::LoadResult::Binary, Utf8, Lf},
        {"end-of-file byte after an 8-bit byte", around(mb + 10, "\xe9 \x1a"), Document::LoadResult::Binary, Utf8, Lf},
    };
    const QString kept = writeFile(QStringLiteral("kept.htm"), "kept\r\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Loading the small CR LF file first lets a refused load be told apart: path and bytes
        // must still be those of kept.htm.
        ASSERT_TRUE(doc->load(kept).ok());
        const QString p = writeFile(QStringLiteral("big.htm"), c.bytes);
        const Document::LoadResult result = doc->load(p);
        ASSERT_EQ(result.status, c.status) << result.reason.toStdString();
        if (c.status != Document::LoadResult::Loaded) {
            EXPECT_EQ(doc->path(), kept);
            EXPECT_EQ(rich->documentBytes(), QByteArray("kept\r\n"));
            continue;
        }
        EXPECT_EQ(doc->encoding(), c.encoding);
        EXPECT_EQ(rich->lineBreak(), c.lineBreak);
        EXPECT_FALSE(doc->isModified());
        // The editor reads the text as its own encoding says, and undo works in it.
        const QByteArray text = c.encoding == DocumentCodec::Encoding::Utf8Bom ? c.bytes.mid(3) : c.bytes;
        const QString decoded = c.encoding == EightBit ? TextCodec::decode8Bit(text.last(20)) : QString::fromUtf8(text.last(20));
        EXPECT_EQ(rich->textRange(rich->textLength() - decoded.size(), decoded.size()), decoded);
        // Only the first case also types at the end and undoes it, checking undo restores the
        // exact byte length in a text this large.
        if (&c == &cases[0]) {
            rich->setSelStart(rich->textLength());
            rich->setSelText(QStringLiteral("\u00e9"));
            EXPECT_TRUE(doc->isModified());
            rich->undo();
            EXPECT_EQ(rich->documentByteLength(), c.bytes.size());
        }
        ASSERT_TRUE(save());
        // EXPECT_TRUE on == prints only the message on failure, not two multi-megabyte values.
        EXPECT_TRUE(readFile(p) == c.bytes) << "the file changed";
    }
}

TEST_F(DocumentModel, AnEightBitDocumentRefusesWhatItCannotStoreUnlessToldToSwitchToUtf8)
{
    // One high byte makes the file EightBit; inserting a character outside that set makes a plain
    // write return NotRepresentable and leaves the file, the encoding and the modified state as
    // they were.
    const QString p = writeFile(QStringLiteral("latin.htm"), "caf\xe9");
    ASSERT_TRUE(doc->load(p).ok());
    EXPECT_EQ(doc->encoding(), DocumentCodec::Encoding::EightBit);
    rich->setSelStart(0);
    rich->setSelText(QStringLiteral("\u4e2d"));
    EXPECT_EQ(doc->write(p).status, Document::SaveResult::NotRepresentable);
    EXPECT_EQ(readFile(p), QByteArray("caf\xe9"));
    EXPECT_EQ(doc->encoding(), DocumentCodec::Encoding::EightBit);
    EXPECT_TRUE(doc->isModified());
    // With WriteUtf8 the whole text, the old é included, is written as UTF-8 and the document's
    // encoding becomes Utf8.
    ASSERT_TRUE(doc->write(p, Document::Unrepresentable::WriteUtf8).ok());
    EXPECT_EQ(readFile(p), QByteArray("\xe4\xb8\xad" "caf\xc3\xa9"));
    EXPECT_EQ(doc->encoding(), DocumentCodec::Encoding::Utf8);
}

TEST_F(DocumentModel, FullDiskKeepsTheFileTheTextAndTheChangedStateAndSaysWhy)
{
    // Needs a small mounted file system; where it cannot be set up the test is skipped with its
    // reason.
    test::SmallFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    const QByteArray old = QByteArray("<P>old paragraph</P>\r\n").repeated(100);
    const QString p = writeFile(fs.filePath(QStringLiteral("page.htm")), old);
    ASSERT_TRUE(doc->load(p).ok());
    rich->setSelText(QString(12000, QLatin1Char('x')));
    const QByteArray text = rich->documentBytes();
    // The old text is 22 bytes times 100, 2200 bytes; with 12000 inserted the new text is 14200
    // bytes, more than the 8192 left free, so the write must fail.
    ASSERT_TRUE(fs.leaveFree(8192));

    const Document::SaveResult result = doc->write(p);
    EXPECT_EQ(result.status, Document::SaveResult::WriteFailed);
    EXPECT_EQ(result.reason, QStringLiteral("No space left on device"));
    // The failed write must not have cut or replaced the old file.
    EXPECT_EQ(readFile(p), old);
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(rich->documentBytes(), text);

    // Once space is freed the same text saves and the modified state clears.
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
    // The default template is written with CR LF breaks, then overwritten with an LF text to show
    // the break comes from the file loaded.
    ASSERT_TRUE(Document::ensureDefaultTemplate());
    EXPECT_TRUE(readFile(Document::templatePath()).contains("\r\n"));
    writeFile(Document::templatePath(), "<T>\n");
    // AsTemplateText puts the template's bytes and break into the editor but keeps the current
    // path and caption and leaves the document unmodified.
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
