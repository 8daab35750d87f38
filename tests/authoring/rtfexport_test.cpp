/*
 * Runs the built program's --export-rtf command in a child process and checks that the file or
 * standard output it writes equals ColourCoding::toRtf and reads back through the RTF reader as
 * the document's text. It also checks that unreadable input or a bad output path give a non-zero
 * exit, partly through exportRtfCommand called in-process.
 */
#include "authoring/colourcoding.h"
#include "authoring/rtfexport.h"
#include "support/rtfreader.h"
#include "support/testenv.h"

#include <QProcess>

using namespace tw;

namespace {

class RtfExportTest : public test::TempHome
{
protected:
    QProcess *run(const QStringList &args)
    {
        // The caller owns the returned process; the tests hold it in a unique_ptr.
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the display variables removed and the xcb platform forced, opening a window would
        // fail, so a zero exit shows the export needed none.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // a window would fail here
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(TAGWRIGHT_EXECUTABLE), QStringList{QStringLiteral("--export-rtf")} + args);
        // The process has up to 30 seconds to finish.
        EXPECT_TRUE(p->waitForFinished(30000));
        return p;
    }
};

TEST_F(RtfExportTest, WritesTheColourCodingRtfWithoutAWindow)
{
    const QByteArray page = "<P>a\\b{c}</P>\n<script>x<y</script>\r\n";
    const QString in = writeFile(QStringLiteral("in page.htm"), page);
    const QByteArray expected = ColourCoding::toRtf(page);

    std::unique_ptr<QProcess> toFile(run({in, path(QStringLiteral("out.rtf"))}));
    EXPECT_EQ(toFile->exitCode(), 0) << toFile->readAllStandardError().toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("out.rtf"))), expected);

    // "-" as the output path sends the RTF to standard output.
    std::unique_ptr<QProcess> toStdout(run({in, QStringLiteral("-")}));
    EXPECT_EQ(toStdout->exitCode(), 0);
    EXPECT_EQ(toStdout->readAllStandardOutput(), expected);
}

TEST_F(RtfExportTest, TheExportedFileReadsBackAsTheDocument)
{
    // Each line break comes back as one paragraph mark, whatever its kind.
    const struct { const char *name; QByteArray file; QString text; } cases[] = {
        {"CR-only line breaks", "<P>one\rtwo\r3 four\r five\r-six\r", "<P>one\ntwo\n3 four\n five\n-six\n"},
        {"LF-only line breaks", "<P>one\ntwo\n\nthree", "<P>one\ntwo\n\nthree"},
        {"switch words inside a script", "<SCRIPT>s = \"\\cf9 {\";\r\n t = '\\cf1 }\\cf15 x';</SCRIPT>\r\nafter",
         "<SCRIPT>s = \"\\cf9 {\";\n t = '\\cf1 }\\cf15 x';</SCRIPT>\nafter"},
        {"8-bit text", "caf\xe9 \x80 \x93q\x94\r\n", QStringLiteral("caf\u00e9 \u20ac \u201cq\u201d\n")},
        {"UTF-8 text", "\xEF\xBB\xBF<P>caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80</P>\r\n",
         QStringLiteral("<P>caf\u00e9 \u20ac \U0001F600</P>\n")},
    };
    for (const auto &c : cases) {
        const QString in = writeFile(QStringLiteral("page.htm"), c.file);
        const QString out = path(QStringLiteral("page.rtf"));
        std::unique_ptr<QProcess> p(run({in, out}));
        ASSERT_EQ(p->exitCode(), 0) << c.name;
        const test::RtfContent read = test::readRtf(readFile(out));
        EXPECT_EQ(read.error, QString()) << c.name;
        EXPECT_EQ(read.text, c.text) << c.name;
    }
}

TEST_F(RtfExportTest, FailsLoudlyWhenTheInputCannotBeRead)
{
    std::unique_ptr<QProcess> missing(run({path(QStringLiteral("missing.htm")), path(QStringLiteral("out.rtf"))}));
    EXPECT_NE(missing->exitCode(), 0);
    EXPECT_TRUE(missing->readAllStandardError().contains("missing.htm"));
    // A failed read must leave no output file behind.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.rtf"))));

    // A single argument is not enough for the command.
    EXPECT_NE(exportRtfCommand({QStringLiteral("only-one-argument")}), 0);
    const QString in = writeFile(QStringLiteral("in.htm"), "<P>");
    // An output path in a missing directory must fail.
    EXPECT_NE(exportRtfCommand({in, path(QStringLiteral("no/such/dir/out.rtf"))}), 0);
}

} // namespace
