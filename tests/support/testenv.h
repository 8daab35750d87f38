#pragma once

#include "scriptedprompts.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tw::test {

// A fresh $TAGWRIGHT_HOME (data files and settings) and scripted prompts for each test.
class TempHome : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString home() const { return m_dir.path(); }
    // A path inside the temporary home.
    QString path(const QString &name) const;
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    static QByteArray readFile(const QString &path);

    ScriptedPrompts prompts;

private:
    QTemporaryDir m_dir;
};

} // namespace tw::test
