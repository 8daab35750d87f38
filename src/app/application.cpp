#include "application.h"

#include "authoring/rtfexport.h"
#include "commandline.h"
#include "desktop/popups.h"
#include "mainwindow.h"
#include "platform/apppaths.h"
#include "publish/publishcommand.h"
#include "sitecommand/checkcommand.h"

#include <QApplication>
#include <QIcon>
#include <QFile>
#include <QTextStream>
#include <QStringList>

#include <cstdio>
#include <vector>

namespace tw {

namespace {

// The names the settings and data files are found by; made once the application object exists.
void nameApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tagwright"));
    AppPaths::init();
}

// Uploads a project's Publish folder without a window, and without a display.
int publishFromCommandLine(const CommandLine &cl, int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QTextStream out(stdout), err(stderr);
    PublishCommandOptions options;
    options.project = cl.publishProject;
    options.passwordFromInput = cl.passwordStdin;
    options.dryRun = cl.dryRun;
    options.changedOnly = cl.changedOnly;
    options.overwriteChanged = cl.overwriteChanged;
    return publishCommand(options, &input, out, err);
}

// Checks or validates pages without a window, and without a display.
int checkFromCommandLine(const CommandLine &cl, int &argc, char **argv)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    QTextStream out(stdout), err(stderr);
    if (cl.mode == CommandLine::Mode::Validate) {
        QStringList files;
        for (const QByteArray &bytes : cl.validateFiles) {
            QString name, problem;
            if (!FileNameFromBytes(bytes, &name, &problem)) {
                err << "tagwright: " << problem << Qt::endl;
                return 1;
            }
            files << name;
        }
        return validateCommand(files, out, err);
    }
    CheckCommandOptions options;
    options.project = cl.checkProject;
    options.validate = cl.mode == CommandLine::Mode::Check;
    return checkProjectCommand(options, out, err);
}

} // namespace

int runApplication(int argc, char **argv)
{
    // Our command line is read first, from the system's bytes: Qt would take a file name such as
    // "-reverse" for one of its options, and would turn a name that is not UTF-8 into another one.
    QList<QByteArray> rawArguments;
    for (int i = 0; i < argc; ++i)
        rawArguments.append(QByteArray(argv[i]));
    const CommandLine cl = ParseCommandLine(rawArguments);

    // These answer before any application object exists: no display is needed.
    switch (cl.mode) {
    case CommandLine::Mode::Error:
        std::fprintf(stderr, "tagwright: %s\n\n%s", cl.error.toLocal8Bit().constData(),
                     CommandLineUsage().toLocal8Bit().constData());
        return 2;
    case CommandLine::Mode::Help:
        std::fputs(CommandLineUsage().toLocal8Bit().constData(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Mode::Version:
        std::printf("Tagwright %s\n", TAGWRIGHT_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    default:
        break;
    }
    // Qt is given only what is its own; the strings must outlive the application object.
    QList<QByteArray> qtArguments = cl.qtArguments;
    std::vector<char *> qtArgv;
    for (QByteArray &a : qtArguments)
        qtArgv.push_back(a.data());
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArguments.size());

    // A command line export runs without a window (and without a display).
    if (cl.mode == CommandLine::Mode::ExportRtf) {
        QCoreApplication core(qtArgc, qtArgv.data());
        QStringList names;
        for (const QByteArray &bytes : cl.exportArguments) {
            QString name, problem;
            if (bytes != "-" && !FileNameFromBytes(bytes, &name, &problem)) {
                std::fprintf(stderr, "tagwright: %s\n", problem.toLocal8Bit().constData());
                return 1;
            }
            names << (bytes == "-" ? QStringLiteral("-") : name);
        }
        return exportRtfCommand(names);
    }
    if (cl.mode == CommandLine::Mode::Publish)
        return publishFromCommandLine(cl, qtArgc, qtArgv.data());
    if (cl.mode == CommandLine::Mode::Check || cl.mode == CommandLine::Mode::CheckLinks
        || cl.mode == CommandLine::Mode::Validate)
        return checkFromCommandLine(cl, qtArgc, qtArgv.data());
    // The live preview's web engine, loaded later, draws through contexts shared with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    WidgetApplication app(qtArgc, qtArgv.data());
    nameApplication();
    // The icon theme's picture where the program is installed, else the copy compiled in.
    QIcon icon;
    for (int size : {16, 22, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tagwright"), icon));
    // The desktop entry's file name, so a desktop matches the window to its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tagwright"));

    QString document, problem;
    if (!cl.document.isEmpty())
        FileNameFromBytes(cl.document, &document, &problem);

    MainWindow window;
    window.startUp(document, problem);
    window.show();
    window.layoutParts();
    return app.exec();
}

} // namespace tw
