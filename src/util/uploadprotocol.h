#pragma once

#include <QString>

#include <span>

namespace tw {

// The ways a Publish folder goes to the server.
enum class UploadProtocol { Ftp, FtpsExplicit, Sftp };

// One row per protocol: what differs between them apart from the session code of its family. A new
// protocol is a new row (and, for a new family, a new session class).
struct UploadProtocolInfo
{
    enum class Family { Ftp, Ssh };

    UploadProtocol id;
    const char *label; // in the options dialog
    const char *stored; // the settings' "Security" value
    const char *key; // names the destination in "published.dat"
    const char *scheme; // of the transfer URLs
    int defaultPort;
    Family family;
    bool tls; // the control and data connections are encrypted with TLS
};

std::span<const UploadProtocolInfo> uploadProtocols();
// The row of `id`; the first (plain FTP) for a value no row has.
const UploadProtocolInfo &uploadProtocol(UploadProtocol id);
// The row whose stored text is `text` (letter case ignored), or null.
const UploadProtocolInfo *uploadProtocolStoredAs(const QString &text);

} // namespace tw
