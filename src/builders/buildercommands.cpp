#include "buildercommands.h"

#include "fontmaker.h"
#include "linkbuilder.h"
#include "pagewizard.h"

#include "authoring/authoringcommands.h"
#include "pictures/imagebuilder.h"
#include "projbuilder/projectbuilder.h"
#include "projects/projectview.h"

#include <QAction>
#include <QTimer>

namespace tw {

BuilderCommands::BuilderCommands(const Places &places, const BuilderItems &items, QObject *parent)
    : QObject(parent), m_places(places)
{
    const struct { QAction *item; Builder builder; } openers[] = {
        {items.linkBuilder, Builder::Link},   {items.linkButton, Builder::Link},
        {items.fontBuilder, Builder::Font},   {items.fontButton, Builder::Font},
        {items.pageBuilder, Builder::Page},   {items.imageBuilder, Builder::Image},
        {items.imageButton, Builder::Image},  {items.projectBuilder, Builder::Project},
    };
    for (const auto &opener : openers) {
        if (opener.item)
            connect(opener.item, &QAction::triggered, this, [this, b = opener.builder] { open(b); });
    }
}

QString BuilderCommands::quote() const
{
    return m_quote.isEmpty() ? QStringLiteral("\"") : m_quote;
}

void BuilderCommands::open(Builder builder)
{
    if (m_places.beforeOpening)
        m_places.beforeOpening();
    QWidget *window = m_places.window;
    switch (builder) {
    case Builder::Link: {
        LinkBuilder dialog(m_places.rich, quote(), window);
        dialog.exec();
        break;
    }
    case Builder::Font: {
        FontMaker dialog(m_places.rich, quote(), window);
        dialog.exec();
        break;
    }
    case Builder::Page: {
        PageWizard dialog(m_places.session, quote(), window);
        dialog.exec();
        break;
    }
    case Builder::Image: {
        ImageBuilder dialog(m_places.rich, quote(), window);
        dialog.exec();
        break;
    }
    case Builder::Project: {
        // It reads the store: what the pane shows goes there first.
        m_places.projects->SaveProjectView();
        ProjectBuilder dialog(m_places.projects, window);
        dialog.exec();
        break;
    }
    }
}

void BuilderCommands::openLater(Builder builder)
{
    QTimer::singleShot(50, this, [this, builder] { open(builder); });
}

void BuilderCommands::openLaterFrom(QAction *item, Builder builder)
{
    connect(item, &QAction::triggered, this, [this, builder] { openLater(builder); });
}

} // namespace tw
