#pragma once

#include <QString>

namespace tw {

// The FTP password's only home: the desktop's secret service (QtKeychain), service "Tagwright",
// one entry per FTP user and host. Each call waits for the service's answer, bounded by a timeout,
// so callers stay sequential; a service that does not answer counts as unavailable.
class PasswordStore
{
public:
    enum class Result { Ok, NotFound, Unavailable };

    static QString account(const QString &user, const QString &host);

    static Result read(const QString &account, QString *password);
    static Result write(const QString &account, const QString &password);
    // Removing an entry that does not exist succeeds.
    static Result remove(const QString &account);

    // Long enough for the desktop to ask the user to unlock the keyring.
    static constexpr int kTimeoutMs = 20000;
};

} // namespace tw
