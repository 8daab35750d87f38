#pragma once

#include <QByteArray>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace tw::fuzz {

// One application object and one scratch folder for the whole run (in memory where possible).
inline QString scratchDir()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    // Widgets, for the icons the project tree asks for, on a platform that needs no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = QCoreApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    static QTemporaryDir dir(QFile::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm/tw-fuzz-XXXXXX")
                                                                        : QDir::tempPath() + QStringLiteral("/tw-fuzz-XXXXXX"));
    if (!qEnvironmentVariableIsSet("TAGWRIGHT_HOME"))
        qputenv("TAGWRIGHT_HOME", QFile::encodeName(dir.path()));
    return dir.path();
}

inline QString writeScratch(const char *name, const uint8_t *data, size_t size)
{
    const QString path = scratchDir() + QLatin1Char('/') + QLatin1String(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size)) {
        std::fprintf(stderr, "cannot write the scratch file %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

// A broken promise: report it and stop, so the fuzzer keeps the input.
#define TW_FUZZ_CHECK(condition)                                                                           \
    do {                                                                                                   \
        if (!(condition)) {                                                                                \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);            \
            std::abort();                                                                                  \
        }                                                                                                  \
    } while (0)

} // namespace tw::fuzz
