/*
 * Keeps the details of each protocol in one constant table, which the lookups below search in
 * order.
 */
#include "uploadprotocol.h"

namespace tw {

namespace {

using Family = UploadProtocolInfo::Family;

constexpr UploadProtocolInfo kProtocols[] = {
    {UploadProtocol::Ftp, "FTP (not encrypted)", "FTP", "ftp", "ftp", 21, Family::Ftp, false},
    {UploadProtocol::FtpsExplicit, "FTP with TLS (explicit, required)", "FTPS", "ftpes", "ftp", 21, Family::Ftp, true},
    {UploadProtocol::Sftp, "SFTP", "SFTP", "sftp", "sftp", 22, Family::Ssh, false},
};

} // namespace

std::span<const UploadProtocolInfo> uploadProtocols()
{
    return kProtocols;
}

const UploadProtocolInfo &uploadProtocol(UploadProtocol id)
{
    for (const UploadProtocolInfo &p : kProtocols)
        if (p.id == id)
            return p;
    // An id that no row has falls back to the first row, so callers always get a row.
    return kProtocols[0];
}

const UploadProtocolInfo *uploadProtocolStoredAs(const QString &text)
{
    for (const UploadProtocolInfo &p : kProtocols)
        if (text.compare(QLatin1String(p.stored), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

} // namespace tw
