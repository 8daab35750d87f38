#include "application.h"

#include "authoring/rtfexport.h"
#include "mainwindow.h"
#include "platform/apppaths.h"

#include <QApplication>
#include <QStringList>

namespace tw {

int runApplication(int argc, char **argv)
{
    // A command line export runs without a window (and without a display).
    if (argc > 1 && qstrcmp(argv[1], "--export-rtf") == 0) {
        QCoreApplication core(argc, argv);
        return exportRtfCommand(QCoreApplication::arguments().mid(2));
    }
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tagwright"));
    AppPaths::init();

    QStringList args = QCoreApplication::arguments().mid(1);
    // The command line carries at most one document path; blanks inside it belong to it.
    const QString commandLine = args.join(QLatin1Char(' '));

    MainWindow window;
    window.startUp(commandLine);
    window.show();
    window.layoutParts();
    return app.exec();
}

} // namespace tw
