#pragma once

#include "util/uploadprotocol.h"

#include <QColor>
#include <QString>

namespace tw {

// Which bars and panes the window shows, and where: what it reports at shutdown.
struct WindowSettings
{
    bool tVisible = true;
    bool t2Visible = true;
    qint32 t2Pos = 4395; // left edge of the tag toolbar, twips
    bool sVisible = true;
    bool pVisible = true;
    qint16 pWidth = 1815; // project pane width, twips
    bool previewVisible = false;  // the live preview beside the editor
    qint16 previewWidth = 6000;   // its width, twips

    bool operator==(const WindowSettings &) const = default;
};

// The user's preferences, one field per stored value, with the defaults of a first start.
struct Settings
{
    // "\editor"
    QString fontName = QStringLiteral("Courier New");
    qint16 fontSize = 9;
    bool bold = false;
    bool italic = false;
    qint32 backColor = kSystemWindowColour; // a system colour index or 0x00BBGGRR
    bool wordWrap = false;
    bool tagHelp = true;
    qint16 closeTag = 0;
    bool autoCopy = true;
    bool colorText = false;
    // "\window": read back from the window itself at shutdown
    WindowSettings window;
    // "\file"
    bool autoLoad = true;
    QString lastOpenFile;
    bool autoTagNew = true;
    // "\remote"
    QString userId;
    QString password; // kept in memory only; stored in the secret service
    QString host;
    QString alternateDirectory = QStringLiteral("public_html");
    // How the publisher connects: "Security", "Port" (0 = the protocol's default), "Passive".
    using FtpSecurity = UploadProtocol;
    FtpSecurity ftpSecurity = UploadProtocol::Ftp;
    int ftpPort = 0;
    bool ftpPassive = true;
    // "Simultaneous Uploads": files sent at once, each over a connection of its own.
    static constexpr int kMinUploads = 1;
    static constexpr int kMaxUploads = 8;
    int simultaneousUploads = 2;
    // "\file"
    QString associations;
    QString lastDir;

    // The system window-background colour, stored as "-2147483643".
    static constexpr qint32 kSystemWindowColour = qint32(0x80000005u);

    // The colour a stored back colour stands for.
    static QColor colourOf(qint32 value);
    static qint32 valueOf(const QColor &colour);

    bool operator==(const Settings &) const = default;
};

} // namespace tw
