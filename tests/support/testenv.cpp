#include "testenv.h"

#include "platform/apppaths.h"
#include "platform/prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tw::test {

void TempHome::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    qputenv("TAGWRIGHT_HOME", m_dir.path().toUtf8());
    AppPaths::init();
    Prompts::setInstance(&prompts);
}

void TempHome::TearDown()
{
    Prompts::setInstance(nullptr);
    EXPECT_TRUE(prompts.unused().isEmpty()) << "answers never asked for: " << prompts.unused().join(", ").toStdString();
}

QString TempHome::path(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

QString TempHome::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString p = QFileInfo(name).isAbsolute() ? name : path(name);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << p.toStdString();
    f.write(bytes);
    return p;
}

QByteArray TempHome::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

} // namespace tw::test
