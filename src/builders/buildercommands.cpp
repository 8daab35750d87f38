/*
 * Opens the builder dialogs on request. The constructor wires each menu item and toolbar button
 * that is present to open() with its builder; open() runs the window's beforeOpening hook, then
 * shows the chosen dialog modally with the current quote character. openLater delays the same call
 * through a timer.
 */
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

#include <utility>

namespace tw {

namespace {
// The dialog lives on the stack: exec() blocks until it closes, and the dialog is destroyed when
// this returns.
template <class Dialog, class... Args>
void execDialog(Args &&...args)
{
    Dialog dialog(std::forward<Args>(args)...);
    dialog.exec();
}
} // namespace

BuilderCommands::BuilderCommands(const Places &places, const BuilderItems &items, QObject *parent)
    : QObject(parent), m_places(places)
{
    // Several items may open one builder, as a menu entry and its toolbar button do; null items
    // are skipped.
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
    // An empty quote set through setQuoteChar falls back to the double quote.
    return m_quote.isEmpty() ? QStringLiteral("\"") : m_quote;
}

void BuilderCommands::open(Builder builder)
{
    if (m_places.beforeOpening)
        m_places.beforeOpening();
    QWidget *window = m_places.window;
    switch (builder) {
    case Builder::Link:
        return execDialog<LinkBuilder>(m_places.rich, quote(), window);
    case Builder::Font:
        return execDialog<FontMaker>(m_places.rich, quote(), window);
    case Builder::Page:
        return execDialog<PageWizard>(m_places.session, quote(), window);
    case Builder::Image:
        return execDialog<ImageBuilder>(m_places.rich, quote(), window);
    case Builder::Project:
        // It reads the store: what the pane shows goes there first.
        m_places.projects->SaveProjectView();
        return execDialog<ProjectBuilder>(m_places.projects, window);
    }
}

void BuilderCommands::openLater(Builder builder)
{
    // The 50 ms single shot runs from the event loop after the current handler returns; with
    // `this` as context it is dropped if the object is destroyed first.
    QTimer::singleShot(50, this, [this, builder] { open(builder); });
}

void BuilderCommands::openLaterFrom(QAction *item, Builder builder)
{
    // Each call adds a connection and removes none.
    connect(item, &QAction::triggered, this, [this, builder] { openLater(builder); });
}

} // namespace tw
