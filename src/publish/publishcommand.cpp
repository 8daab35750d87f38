/*
 * Uploads a project's Publish folder from the command line, with no window. publishCommand loads
 * the stored project's Publish entries and then the settings without the password. It can narrow
 * the list to files the publish memory reports as changed for this server target, and for a dry
 * run it only prints the list. The password is read only when some file is left to send: from the
 * first line of `input`, or from the secret store. A PublishJob then goes to a PublishBatch, whose
 * signals and questions are routed to `out` and `err`.
 */
#include "publishcommand.h"

#include "publishbatch.h"
#include "publishmemory.h"
#include "platform/apppaths.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include <QIODevice>

#include <algorithm>
#include <QTextStream>

namespace tw {

FtpServer serverFromSettings(const Settings &settings)
{
    FtpServer s;
    s.host = settings.host;
    s.user = settings.userId;
    s.password = settings.password;
    s.security = settings.ftpSecurity;
    s.port = settings.ftpPort;
    s.passive = settings.ftpPassive;
    // The known-certificates file is not a setting: it is always this one file in the data
    // directory.
    s.knownCertificatesFile = AppPaths::dataFile(QStringLiteral("certificates.dat"));
    return s;
}

namespace {

// The paths of the project's Publish folder, an empty one for each sub folder; false when the
// project or its Publish folder is missing.
bool publishEntries(const QString &project, QStringList *paths, QString *problem)
{
    ProjectTree tree;
    // A null top node means the load failed; `problem` is left as the loader set it and the caller
    // prints it.
    const ProjectNode *top = LoadStoredProject(tree, project, problem);
    if (!top)
        return false;
    // Only the first child of kind Publish is used, and only its direct children, in their order.
    for (ProjectNode *child : top->children) {
        if (child->kind != ProjectNodeKind::Publish)
            continue;
        for (ProjectNode *entry : child->children)
            *paths << (entry->isFile() ? entry->tag : QString());
        return true;
    }
    *problem = QStringLiteral("the project \"%1\" has no Publish folder").arg(project);
    return false;
}

} // namespace

int publishCommand(const PublishCommandOptions &options, QIODevice *input, QTextStream &out, QTextStream &err)
{
    QStringList files;
    QString problem;
    if (!publishEntries(options.project, &files, &problem)) {
        err << "tagwright: " << problem << Qt::endl;
        return 1;
    }
    Settings settings;
    // The password is asked for only once there is something to send.
    SettingsStore::LoadSettings(settings, AppPaths::dataDir(), SettingsStore::Password::Later);
    if (settings.host.isEmpty() || settings.userId.isEmpty()) {
        err << "tagwright: no FTP host or user name is set (Options, Publish page)" << Qt::endl;
        return 1;
    }
    PublishMemory memory(AppPaths::dataFile(QString::fromLatin1(PublishMemory::kFileName)));
    memory.load();
    if (options.changedOnly) {
        // The key joins protocol, user, lowercased host, port and remote directory, so files
        // recorded for one destination count as changed for any other.
        const QString target = PublishMemory::target(serverFromSettings(settings), settings.alternateDirectory);
        QStringList changed;
        for (const QString &f : std::as_const(files))
            if (f.isEmpty() || memory.changed(target, f))
                changed << f;
        files = changed;
    }
    if (options.dryRun) {
        for (const QString &f : files)
            out << (f.isEmpty() ? QStringLiteral("(folder entry, skipped)") : f) << Qt::endl;
        return 0;
    }
    // Only non-empty paths count: a list like ["", ""] sends nothing, exits 0 and never asks for a
    // password.
    if (std::none_of(files.cbegin(), files.cend(), [](const QString &f) { return !f.isEmpty(); })) {
        out << "Nothing to send." << Qt::endl;
        return 0;
    }
    if (options.passwordFromInput) {
        // Only one line is read. A null `input` gives an empty password, which is refused below.
        // All trailing CR and LF bytes go, so "secret\r\n" becomes "secret".
        QByteArray line = input ? input->readLine() : QByteArray();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        settings.password = QString::fromUtf8(line);
    } else {
        SettingsStore::LoadPassword(settings);
    }
    if (settings.password.isEmpty()) {
        err << "tagwright: no FTP password: none is stored in the secret service and none was given "
               "(--password-stdin)"
            << Qt::endl;
        return 1;
    }

    PublishBatch batch;
    batch.setMemory(&memory);
    QObject::connect(&batch, &PublishBatch::statusChanged, [&out](const QString &t) { out << t << Qt::endl; });
    QObject::connect(&batch, &PublishBatch::connectFailed, [&err](const QString &m) {
        // Multi-line messages are flattened so each problem stays on one err line.
        err << "tagwright: " << QString(m).replace(QLatin1Char('\n'), QLatin1Char(' ')) << Qt::endl;
    });
    // With no one to ask, the create question is printed and answered no, so a missing remote
    // directory is never made.
    batch.confirmCreate = [&err](const QString &text) {
        err << "tagwright: " << text << Qt::endl;
        return false;
    };
    // Nobody is there to check a new host key or certificate: they are refused (unset questions),
    // and the reason, with the fingerprint, says so.
    batch.confirmOverwrite = [&options](const QString &) {
        // Every changed-on-server file gets the same answer, decided by --overwrite-changed;
        // SkipAll is never used here.
        return options.overwriteChanged ? PublishBatch::Overwrite::Overwrite : PublishBatch::Overwrite::Skip;
    };
    PublishJob job;
    job.server = serverFromSettings(settings);
    job.remoteDirectory = settings.alternateDirectory;
    job.connections = settings.simultaneousUploads;
    job.files = files;
    // run gives the outcome directly, unlike the window, which starts the batch and waits for its
    // finished signal.
    const PublishBatch::Outcome outcome = batch.run(job);
    // Folder entries are left out of the "n of m" tally.
    const qsizetype selected = std::count_if(files.cbegin(), files.cend(), [](const QString &f) { return !f.isEmpty(); });
    if (outcome == PublishBatch::Declined && !batch.connectError().isEmpty())
        err << "tagwright: " << batch.connectError() << Qt::endl;
    for (const PublishBatch::Failure &f : batch.failures())
        err << "tagwright: not sent: " << f.path << ": " << f.reason << Qt::endl;
    for (const QString &path : batch.changedOnServer())
        err << "tagwright: changed on the server, not replaced (--overwrite-changed replaces it): " << path
            << Qt::endl;
    // Success needs all three: a Completed outcome, no failures and no server-changed files left
    // unreplaced.
    if (outcome == PublishBatch::Completed && batch.failedCount() == 0 && batch.changedOnServer().isEmpty()) {
        out << "File Transfer completed!" << Qt::endl;
        return 0;
    }
    // Other outcomes print no tally; every path from here exits 1.
    if (outcome == PublishBatch::Completed || outcome == PublishBatch::Cancelled)
        err << "tagwright: " << batch.sentCount() << " of " << selected << " files were sent" << Qt::endl;
    return 1;
}

} // namespace tw
