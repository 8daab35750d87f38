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

// Runs the one test `testName` of this executable in a child process whose session bus does not
// exist, so the secret service cannot be reached (a process keeps the first bus it used). Expects
// the child to pass; its output goes into the failure message.
void expectChildPassesWithoutSecretService(const QString &testName);

} // namespace tw::test
