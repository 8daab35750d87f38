#pragma once

#include "tagvocabulary.h"

#include <QColor>
#include <QKeySequence>
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class QToolBar;

namespace tw {

class ColourCoder;
class EditorControl;

// What the HTML authoring commands are given of the main window: the menus and the toolbar they
// fill, and the items of the main window's action table they serve.
struct AuthoringPlaces
{
    QMenu *htmlMenu = nullptr;       // filled once, at construction
    QMenu *customTagsMenu = nullptr; // holds the separator and the define item; tags go above them
    QToolBar *tagToolbar = nullptr;
    QAction *reColor = nullptr;
};

// The items that open builder windows: the HTML menu's Builders submenu and the tag toolbar's
// builder buttons. The builders' own windows connect them.
struct BuilderItems
{
    QAction *projectBuilder = nullptr, *pageBuilder = nullptr, *linkBuilder = nullptr;
    QAction *imageBuilder = nullptr, *fontBuilder = nullptr;
    QAction *fontButton = nullptr, *linkButton = nullptr, *imageButton = nullptr;
};

// The main window's HTML authoring commands: the "&HTML" menu, the tag toolbar, the font-face
// menu, the Custom Tags menu and colour coding. Every command writes through the editor's
// selection.
class AuthoringCommands : public QObject
{
    Q_OBJECT

public:
    // `window` parents the items and the dialogs.
    AuthoringCommands(EditorControl *rich, ColourCoder *coder, const AuthoringPlaces &places, QWidget *window,
                      QObject *parent = nullptr);

    // The character put around attribute values (the double quote unless set otherwise).
    void setQuoteChar(const QString &quote) { m_quote = quote; }

    // Fills the font-face menu from the installed fonts, sorted ignoring case.
    void LoadMenuFonts();
    // Fills the Custom Tags menu from the custom tag file.
    void LoadMenuTags();
    void ReColor();
    ColourCoder *colourCoder() const { return m_coder; }

    // The lines behind the Custom Tags items, in menu order.
    QStringList customTagLines() const { return m_customLines; }
    QColor lastColour() const { return m_lastColour; }
    const BuilderItems &builders() const { return m_builders; }

    void wrap(const TagPair &tags);
    void insert(const QString &text);
    void wrapInChosenColour();
    void insertChosenColourCode();
    void quickAnchor();
    void useCustomTag(int index);

signals:
    // The tag toolbar itself (not one of its buttons) was pressed.
    void tagToolbarPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createHtmlMenu();
    void createTagToolbar();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut = {});
    QMenu *addSubmenu(QMenu *menu, const char *name, const QString &caption);
    void addSeparator(QMenu *menu, const char *name);
    bool chooseColour(QString *code);
    QString quote() const;

    EditorControl *m_rich;
    ColourCoder *m_coder;
    AuthoringPlaces m_places;
    QWidget *m_window;
    QString m_quote = QStringLiteral("\"");
    QMenu *m_fontsMenu = nullptr;
    BuilderItems m_builders;
    QStringList m_customLines;
    QColor m_lastColour = Qt::black;
};

} // namespace tw
