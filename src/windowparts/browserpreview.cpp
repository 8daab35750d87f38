#include "browserpreview.h"

#include "desktop/browser.h"
#include "document/documentsession.h"
#include "platform/apppaths.h"
#include "platform/prompts.h"

#include <QFile>

namespace tw {

namespace {

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The preview file exists with owner-only rights before any text goes in: the save keeps the
// rights of the file it replaces.
bool prepareOwnerOnly(const QString &path)
{
    QFile f(path);
    if (f.exists())
        return f.setPermissions(kOwnerOnly);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        return false;
    f.close();
    return true;
}

// `reason` names the program or desktop entry that failed, when there was one.
void showError(const QString &reason = QString())
{
    QString text = QStringLiteral("An unexpected error occured while trying to open file in browser.");
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    Prompts::instance()->messageBox(text, Prompts::OkOnly | Prompts::Critical, QStringLiteral("Error"));
}

} // namespace

void ViewInBrowser(DocumentSession *document)
{
    QString file = document->currentFile();
    if (file.isEmpty()) {
        file = AppPaths::dataFile(QStringLiteral("temp.htm"));
        // The document's own bytes; its name, changed state and encoding stay as they are.
        if (!prepareOwnerOnly(file) || !document->document()->write(file).ok()) {
            showError();
            return;
        }
    } else if (!document->Save()) {
        return; // the save has said why, or the user chose not to
    }
    QString reason;
    switch (OpenInBrowser(file, &reason)) {
    case BrowserStart::Started:
        break;
    case BrowserStart::NoBrowser:
        Prompts::instance()->messageBox(
            QStringLiteral("Could not find Internet Explorer or Netscape on your system. html files must be "
                           "associated wih one of the two browsers for Tagwright to work properly."),
            Prompts::OkOnly | Prompts::Critical, QStringLiteral("No Browser"));
        break;
    case BrowserStart::Failed:
        showError(reason);
        break;
    }
}

} // namespace tw
