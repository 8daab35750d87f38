#pragma once

#include "publish/ftpsession.h"

#include <QString>

class QIODevice;
class QTextStream;

namespace tw {

struct Settings;

// The upload connection the settings describe.
FtpServer serverFromSettings(const Settings &settings);

struct PublishCommandOptions
{
    QString project; // the project folder's text
    bool passwordFromInput = false; // the first line of `input`, instead of the secret service
    bool dryRun = false; // list what would be sent, connect to nothing
    bool changedOnly = false; // only files changed since they were last sent there
    bool overwriteChanged = false; // replace pages changed on the server since they were sent from here
};

// Uploads a project's Publish folder without a window, with the stored settings: the status texts
// go to `out` one per line, problems to `err`. Returns 0 only when every file was sent. A missing
// remote directory is not created (nobody is there to be asked).
int publishCommand(const PublishCommandOptions &options, QIODevice *input, QTextStream &out, QTextStream &err);

} // namespace tw
