#pragma once

#include "platform/apppaths.h"

#include <QApplication>
#include <QTemporaryDir>

namespace tw::bench {

// The application a window benchmark runs in, with the program's files in a throwaway
// $TAGWRIGHT_HOME that is set before anything reads it.
class BenchApp
{
public:
    BenchApp(int &argc, char **argv) : m_homeSet(setHome(m_home)), m_app(argc, argv) { AppPaths::init(); }
    QString home() const { return m_home.path(); }

private:
    static bool setHome(const QTemporaryDir &dir) { return qputenv("TAGWRIGHT_HOME", dir.path().toUtf8()); }

    QTemporaryDir m_home;
    bool m_homeSet;
    QApplication m_app;
};

} // namespace tw::bench
