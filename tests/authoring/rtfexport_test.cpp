#include "authoring/colourcoding.h"
#include "authoring/rtfexport.h"
#include "support/testenv.h"

#include <QProcess>

using namespace tw;

namespace {

class RtfExportTest : public test::TempHome
{
protected:
    QProcess *run(const QStringList &args)
    {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // a window would fail here
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(TAGWRIGHT_EXECUTABLE), QStringList{QStringLiteral("--export-rtf")} + args);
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

    std::unique_ptr<QProcess> toStdout(run({in, QStringLiteral("-")}));
    EXPECT_EQ(toStdout->exitCode(), 0);
    EXPECT_EQ(toStdout->readAllStandardOutput(), expected);
}

TEST_F(RtfExportTest, FailsLoudlyWhenTheInputCannotBeRead)
{
    std::unique_ptr<QProcess> missing(run({path(QStringLiteral("missing.htm")), path(QStringLiteral("out.rtf"))}));
    EXPECT_NE(missing->exitCode(), 0);
    EXPECT_TRUE(missing->readAllStandardError().contains("missing.htm"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.rtf"))));

    EXPECT_NE(exportRtfCommand({QStringLiteral("only-one-argument")}), 0);
    const QString in = writeFile(QStringLiteral("in.htm"), "<P>");
    EXPECT_NE(exportRtfCommand({in, path(QStringLiteral("no/such/dir/out.rtf"))}), 0);
}

} // namespace
