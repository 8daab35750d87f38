#include "buildercommands.h"

#include "fontmaker.h"
#include "linkbuilder.h"
#include "pagewizard.h"

#include "authoring/authoringcommands.h"

#include <QAction>

namespace tw {

BuilderCommands::BuilderCommands(EditorControl *rich, DocumentSession *session, const BuilderItems &items,
                                 QWidget *window, QObject *parent)
    : QObject(parent), m_rich(rich), m_session(session), m_window(window)
{
    for (QAction *item : {items.linkBuilder, items.linkButton})
        connect(item, &QAction::triggered, this, &BuilderCommands::showLinkBuilder);
    for (QAction *item : {items.fontBuilder, items.fontButton})
        connect(item, &QAction::triggered, this, &BuilderCommands::showFontBuilder);
    connect(items.pageBuilder, &QAction::triggered, this, &BuilderCommands::showPageBuilder);
}

QString BuilderCommands::quote() const
{
    return m_quote.isEmpty() ? QStringLiteral("\"") : m_quote;
}

void BuilderCommands::showLinkBuilder()
{
    LinkBuilder dialog(m_rich, quote(), m_window);
    dialog.exec();
}

void BuilderCommands::showFontBuilder()
{
    FontMaker dialog(m_rich, quote(), m_window);
    dialog.exec();
}

void BuilderCommands::showPageBuilder()
{
    PageWizard dialog(m_session, quote(), m_window);
    dialog.exec();
}

} // namespace tw
