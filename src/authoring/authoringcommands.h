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
struct Workspace;

// The main window's HTML authoring commands: the "&HTML" menu, the tag toolbar, the font-face
// menu, the Custom Tags menu and colour coding. Every command writes through the editor's
// selection.
class AuthoringCommands : public QObject
{
    Q_OBJECT

public:
    explicit AuthoringCommands(Workspace &ws, QObject *parent = nullptr);

    // Fills the font-face menu from the installed fonts, sorted ignoring case.
    void LoadMenuFonts();
    // Fills the Custom Tags menu from the custom tag file.
    void LoadMenuTags();
    void ReColor();
    ColourCoder *colourCoder() const { return m_coder; }

    // The lines behind the Custom Tags items, in menu order.
    QStringList customTagLines() const { return m_customLines; }
    QColor lastColour() const { return m_lastColour; }

    void wrap(const TagPair &tags);
    void insert(const QString &text);
    void wrapInChosenColour();
    void insertChosenColourCode();
    void quickAnchor();
    void useCustomTag(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createHtmlMenu();
    void createTagToolbar();
    void connectCustomTagsMenu();
    void enableColourCoding();
    QAction *addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut = {});
    QMenu *addSubmenu(QMenu *menu, const char *name, const QString &caption);
    void addSeparator(QMenu *menu, const char *name);
    bool chooseColour(QString *code);
    QString quote() const;

    Workspace &m_ws;
    ColourCoder *m_coder = nullptr;
    QMenu *m_fontsMenu = nullptr;
    QToolBar *m_tagBar = nullptr;
    QStringList m_customLines;
    QColor m_lastColour = Qt::black;
};

} // namespace tw
