#pragma once

#include <QString>
#include <QUrl>

namespace tw {

// What the about box says of the program's maker, from the settings group "\about" ("Maker",
// "SupportAddress", "CommentsAddress"); a value that is missing or empty reads as its default.
struct AboutInfo
{
    QString maker;
    QString supportAddress;  // where the address label writes to
    QString commentsAddress; // named when no mail program answers

    static AboutInfo load();
    static AboutInfo defaults();

    // A mailto: URL to the support address.
    QUrl supportMail() const;
    // The "Send Mail" message naming the comments address.
    QString noMailProgramMessage() const;
};

} // namespace tw
