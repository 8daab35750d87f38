/*
 * Builds the HTML menu's submenus and the tag toolbar's buttons into the menus and toolbar the
 * window passes in `AuthoringPlaces`, and connects each item so that it wraps the editor's
 * selection in a `TagVocabulary` tag pair or replaces it with a piece of text. The font-face and
 * Custom Tags lists are filled later, on request, by `LoadMenuFonts` and `LoadMenuTags`. Colour
 * codes and anchor names are asked for through `Prompts`. Three members carry state between calls:
 * `m_quote` sets the attribute quote character, `m_lastColour` is where the colour dialog starts,
 * and `m_customLines` holds the raw lines, matched to the custom items by index.
 */
#include "authoringcommands.h"

#include "colourcoder.h"
#include "customtags.h"
#include "desktop/screen.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>

namespace tw {

namespace {

// A small picture for a tag toolbar button: its short text drawn in a box, sharp on screens of
// two and three device pixels per pixel too.
QIcon textIcon(const QString &text, const QColor &colour)
{
    // The drawing callback is given a painter and a device-pixel ratio. Captions of three or more
    // characters, such as "IMG", get 7-pixel text so that they fit the 16-pixel box; "BR" or "#"
    // get 9-pixel text.
    return DrawnIcon(QSize(16, 16), [&](QPainter &p, int ratio) {
        QFont f = p.font();
        f.setPixelSize(text.size() > 2 ? 7 : 9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(colour);
        // The frame one pixel wide along the picture's edges at every ratio.
        if (ratio == 1)
            p.drawRect(0, 0, 15, 15);
        else
            p.drawRect(QRectF(0.5, 0.5, 15, 15));
        // The text is centred in the whole 16 x 16 picture, inside the frame.
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    });
}

// A square of one colour, the size of a menu's check mark, for the colour items.
QIcon colourSquare(const QColor &colour, const QWidget *menu)
{
    // The size comes from the menu's own style, so the square matches that style's check indicator
    // rather than a fixed size.
    const QStyle *style = menu->style();
    const QSize size(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, menu),
                     style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, menu));
    // A one-pixel edge in the menu's shadow colour, so that the white square shows on a white menu.
    return DrawnIcon(size, [&](QPainter &p, int ratio) {
        p.setPen(QPen(menu->palette().color(QPalette::Mid), 0));
        // A zero-width pen is cosmetic, one device pixel wide. Shortening the rectangle by one
        // device pixel (0.5 at ratio 2) keeps its right and bottom edges inside the picture.
        p.drawRect(QRectF(0, 0, size.width() - 1.0 / ratio, size.height() - 1.0 / ratio));
    }, colour);
}

// Doubles each ampersand so that a name shows as written instead of marking a mnemonic: "A&B"
// becomes "A&&B".
QString menuCaption(const QString &plain)
{
    QString caption = plain;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The places must already hold the HTML menu, the Custom Tags menu, the tag toolbar and the
// Re-Color action, because the construction steps use each of them at once.
AuthoringCommands::AuthoringCommands(EditorControl *rich, ColourCoder *coder, const AuthoringPlaces &places,
                                     QWidget *window, QObject *parent)
    : QObject(parent), m_rich(rich), m_coder(coder), m_places(places), m_window(window)
{
    createHtmlMenu();
    createTagToolbar();
    connect(places.reColor, &QAction::triggered, this, &AuthoringCommands::ReColor);
}

QString AuthoringCommands::quote() const
{
    // With no quote character set, attributes are written with double quotes.
    return m_quote.isEmpty() ? QStringLiteral("\"") : m_quote;
}

// Actions are parented to the window, not the menu, so clearing a menu does not delete them.
// Several items share one object name (for example "mnuCol") and are told apart by their "index"
// property.
QAction *AuthoringCommands::addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, m_window);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    menu->addAction(a);
    return a;
}

QMenu *AuthoringCommands::addSubmenu(QMenu *menu, const char *name, const QString &caption)
{
    // The submenu's own action gets the same name plus "Action", so "mnuFONTS" yields
    // "mnuFONTSAction".
    QMenu *sub = menu->addMenu(caption);
    sub->setObjectName(QLatin1String(name));
    sub->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
    return sub;
}

void AuthoringCommands::addSeparator(QMenu *menu, const char *name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

void AuthoringCommands::createHtmlMenu()
{
    QMenu *html = m_places.htmlMenu;
    m_fontsMenu = addSubmenu(html, "mnuFONTS", QStringLiteral("&Font Faces"));
    // Hundreds of fonts do not fit on a screen: the list scrolls.
    m_fontsMenu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    // A placeholder with no connection; `LoadMenuFonts` replaces it when there are font names.
    addItem(m_fontsMenu, "fonts", QStringLiteral("none"));

    QMenu *colours = addSubmenu(html, "mnuFontColors", QStringLiteral("Font Colors"));
    const auto &fixed = TagVocabulary::fixedColours();
    for (int i = 0; i < fixed.size(); ++i) {
        QAction *a = addItem(colours, "mnuCol", fixed[i].caption);
        a->setProperty("index", i);
        a->setIcon(colourSquare(QColor::fromString(fixed[i].code), colours));
        // The code is copied into each lambda by value, so each colour item writes its own code.
        const QString code = fixed[i].code;
        connect(a, &QAction::triggered, this, [this, code] { wrap(TagVocabulary::fontColour(code, quote())); });
    }
    addSeparator(colours, "mnuB11");
    connect(addItem(colours, "mnuOtherFontColor", QStringLiteral("Other...")), &QAction::triggered, this,
            &AuthoringCommands::wrapInChosenColour);

    QMenu *sizes = addSubmenu(html, "mnuFSize", QStringLiteral("Font Sizes"));
    const QStringList &sizeCaptions = TagVocabulary::fontSizes();
    for (int i = 0; i < sizeCaptions.size(); ++i) {
        QAction *a = addItem(sizes, "mnuFS", sizeCaptions[i]);
        a->setProperty("index", i);
        // The caption is read when the item is triggered, and the caption itself is what
        // `fontSize` receives.
        connect(a, &QAction::triggered, this, [this, a] { wrap(TagVocabulary::fontSize(a->text(), quote())); });
    }

    QMenu *attributes = addSubmenu(html, "mnuFontAttrib", QStringLiteral("Font Attributes"));
    const QStringList &attributeCaptions = TagVocabulary::fontAttributeCaptions();
    for (int i = 0; i < attributeCaptions.size(); ++i) {
        QAction *a = addItem(attributes, "fattrib", attributeCaptions[i]);
        a->setProperty("index", i);
        // The attribute tag is looked up from the item's caption at trigger time.
        connect(a, &QAction::triggered, this, [this, a] { wrap(TagVocabulary::tagFromCaption(a->text())); });
    }

    addSeparator(html, "mnuB99");
    connect(addItem(html, "mnuBLINK", QStringLiteral("BLINK (Netscape only)")), &QAction::triggered, this,
            [this] { wrap(TagVocabulary::blink()); });
    connect(addItem(html, "mnuMARQUEE", QStringLiteral("MARQUEE (IE only)")), &QAction::triggered, this,
            [this] { wrap(TagVocabulary::marquee()); });
    addSeparator(html, "mnuB98");

    QMenu *quick = addSubmenu(html, "tagQuickStuff", QStringLiteral("&Quick Stuff"));
    connect(addItem(quick, "tagQuickLink", QStringLiteral("Quick &Link")), &QAction::triggered, this,
            [this] { wrap(TagVocabulary::quickLink(quote())); });
    connect(addItem(quick, "tagAnchor", QStringLiteral("Quick &Anchor")), &QAction::triggered, this,
            &AuthoringCommands::quickAnchor);
    addSeparator(quick, "mnuB12");
    connect(addItem(quick, "mnuQVBScript", QStringLiteral("Quick &VBScript")), &QAction::triggered, this,
            [this] { wrap(TagVocabulary::vbScript(quote())); });
    connect(addItem(quick, "mnuQJScript", QStringLiteral("Quick &JavaScript")), &QAction::triggered, this,
            [this] { wrap(TagVocabulary::javaScript(quote())); });
    addSeparator(quick, "mnuB56");
    connect(addItem(quick, "mnuInsertColorCode", QStringLiteral("Quick &Color Code")), &QAction::triggered, this,
            &AuthoringCommands::insertChosenColourCode);

    // The builders arrive with their own windows.
    QMenu *builders = addSubmenu(html, "mnuBUILDERS", QStringLiteral("Builders"));
    // The builder items are only created and stored in `m_builders`; nothing here connects them,
    // so they do nothing until other code does.
    m_builders.projectBuilder = addItem(builders, "mnuBuilder", QStringLiteral("&Project Builder"));
    addSeparator(builders, "mnuB13");
    m_builders.pageBuilder = addItem(builders, "mnuPageWiz", QStringLiteral("&Page Builder"));
    m_builders.linkBuilder = addItem(builders, "TagInsertLink", QStringLiteral("&Link Builder"));
    m_builders.imageBuilder = addItem(builders, "mnuImageBuilder", QStringLiteral("&Image Builder"));
    m_builders.fontBuilder = addItem(builders, "mnuImage", QStringLiteral("&Font Builder"));

    QMenu *misc = addSubmenu(html, "mnumISCtags", QStringLiteral("&mISC"));
    // These shortcuts are set on window-parented actions, so they are not limited to when the menu
    // is open.
    connect(addItem(misc, "tagComment", QStringLiteral("&Comment (<!--)"), QKeySequence(QStringLiteral("Ctrl+Q"))),
            &QAction::triggered, this, [this] { wrap(TagVocabulary::comment()); });
    connect(addItem(misc, "tagLineBreak", QStringLiteral("&Line Break (BR)"), QKeySequence(QStringLiteral("Ctrl+B"))),
            &QAction::triggered, this, [this] { insert(TagVocabulary::lineBreak()); });
    connect(addItem(misc, "tagHR", QStringLiteral("&Horizontal Rule (HR)")), &QAction::triggered, this,
            [this] { insert(TagVocabulary::horizontalRule()); });
    addSeparator(misc, "mnuB14");
    // Each entity's text replaces the selection as it is, with no wrapping.
    for (const auto &entity : TagVocabulary::entities()) {
        const QString text = entity.text;
        connect(addItem(misc, entity.objectName, entity.caption), &QAction::triggered, this,
                [this, text] { insert(text); });
    }

    // The Custom Tags menu is also the last submenu here (the same menu, not a copy).
    auto *entry = new QAction(QStringLiteral("Custom Tags"), m_window);
    entry->setObjectName(QStringLiteral("mnuCustomTagsHtml"));
    entry->setMenu(m_places.customTagsMenu);
    html->addAction(entry);
}

void AuthoringCommands::createTagToolbar()
{
    QToolBar *bar = m_places.tagToolbar;
    // Object names follow the button's position. Number 4 goes to the separator, so the numbering
    // has no gap.
    auto button = [&](int number, const QString &icon, const QString &tip) {
        QAction *a = bar->addAction(textIcon(icon, QColor(0, 0, 128)), tip);
        a->setObjectName(QStringLiteral("tagButton%1").arg(number));
        a->setToolTip(tip);
        return a;
    };
    connect(button(1, QStringLiteral("<!"), QStringLiteral("Comments Selected Text")), &QAction::triggered, this,
            [this] { wrap(TagVocabulary::comment()); });
    connect(button(2, QStringLiteral("BR"), QStringLiteral("Inserts a Line Break")), &QAction::triggered, this,
            [this] { insert(TagVocabulary::lineBreak()); });
    connect(button(3, QStringLiteral("HR"), QStringLiteral("Inserts a Horizontal Rule")), &QAction::triggered, this,
            [this] { insert(TagVocabulary::horizontalRule()); });
    bar->addSeparator()->setObjectName(QStringLiteral("tagButton4"));
    // The Font, Link and Image buttons are stored unconnected, like the builder menu items.
    m_builders.fontButton = button(5, QStringLiteral("F"), QStringLiteral("Font Builder"));
    connect(button(6, QStringLiteral("#"), QStringLiteral("Insert Color Code")), &QAction::triggered, this,
            &AuthoringCommands::insertChosenColourCode);
    m_builders.linkButton = button(7, QStringLiteral("A"), QStringLiteral("Link Builder"));
    m_builders.imageButton = button(8, QStringLiteral("IMG"), QStringLiteral("Image Builder"));
    bar->installEventFilter(this);
}

bool AuthoringCommands::eventFilter(QObject *watched, QEvent *event)
{
    // Only presses delivered to the toolbar widget itself are seen here. The base result is
    // returned, so the event still goes on to the toolbar.
    if (watched == m_places.tagToolbar && event->type() == QEvent::MouseButtonPress)
        emit tagToolbarPressed();
    return QObject::eventFilter(watched, event);
}

void AuthoringCommands::LoadMenuFonts()
{
    // Called before the HTML menu exists, this does nothing.
    if (!m_fontsMenu)
        return;
    const QStringList names = TagVocabulary::fontFaceNames(QFontDatabase::families());
    if (names.isEmpty())
        return; // the first item keeps its caption "none"
    // `QMenu::clear` removes actions without deleting those it does not own. These are owned by
    // the window, so they are collected first and deleted explicitly, otherwise each reload would
    // leave the old ones alive.
    const QList<QAction *> old = m_fontsMenu->actions();
    m_fontsMenu->clear();
    qDeleteAll(old);
    for (int i = 0; i < names.size(); ++i) {
        // The caption shows the name as it is; the command writes the name itself.
        QAction *a = addItem(m_fontsMenu, "fonts", menuCaption(names[i]));
        a->setProperty("index", i);
        // The data holds the raw name, while the caption holds the escaped one.
        a->setData(names[i]);
        const QString name = names[i];
        connect(a, &QAction::triggered, this, [this, name] { wrap(TagVocabulary::fontFace(name, quote())); });
    }
}

void AuthoringCommands::LoadMenuTags()
{
    QMenu *custom = m_places.customTagsMenu;
    // The items go above the separator; whatever items were there before are replaced.
    QAction *separator = nullptr;
    // Only items named "Custom" are removed, so the menu's other entries survive reloads. If the
    // menu has no separator, `insertAction` with null appends the new items at the end.
    for (QAction *a : custom->actions()) {
        if (a->objectName() == QLatin1String("Custom")) {
            custom->removeAction(a);
            delete a;
        } else if (!separator && a->isSeparator()) {
            separator = a;
        }
    }
    auto addTagItem = [&](int index, const QString &caption) {
        auto *a = new QAction(caption, m_window);
        a->setObjectName(QStringLiteral("Custom"));
        a->setProperty("index", index);
        connect(a, &QAction::triggered, this, [this, index] { useCustomTag(index); });
        custom->insertAction(separator, a);
        return a;
    };

    m_customLines = CustomTagFile::readLines(CustomTagFile::path());
    const QList<CustomTag> tags = CustomTagFile::menuTags(m_customLines);
    // Lines after one without a name separator get no item.
    m_customLines = m_customLines.mid(0, tags.size());
    if (tags.isEmpty()) {
        // No file, no usable line, or a first line without a name separator.
        addTagItem(0, QStringLiteral("None"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < tags.size(); ++i)
        addTagItem(i, tags[i].name);
}

void AuthoringCommands::useCustomTag(int index)
{
    // An out-of-range index does nothing. The line is parsed again when used, and a line that
    // fails to parse inserts nothing.
    if (index < 0 || index >= m_customLines.size())
        return;
    CustomTag tag;
    if (!CustomTagFile::parseLine(m_customLines[index], &tag))
        return;
    wrap({tag.begin, tag.end});
}

void AuthoringCommands::ReColor()
{
    m_coder->ReColor();
}

void AuthoringCommands::wrap(const TagPair &tags)
{
    // The selected text, possibly empty, is passed to `around`, and its result replaces the
    // selection, so undo and the caret follow the editor's own replacement.
    m_rich->setSelText(tags.around(m_rich->selText()));
}

void AuthoringCommands::insert(const QString &text)
{
    m_rich->setSelText(text);
}

bool AuthoringCommands::chooseColour(QString *code)
{
    QColor chosen;
    // A cancelled dialog or an invalid colour returns false and leaves `m_lastColour` as it was. A
    // chosen colour becomes the dialog's next starting colour.
    if (!Prompts::instance()->chooseColor(m_lastColour, &chosen) || !chosen.isValid())
        return false;
    m_lastColour = chosen;
    *code = TagVocabulary::ColourCode(chosen);
    return true;
}

void AuthoringCommands::wrapInChosenColour()
{
    QString code;
    if (chooseColour(&code))
        wrap(TagVocabulary::fontColour(code, quote()));
}

void AuthoringCommands::insertChosenColourCode()
{
    QString code;
    if (chooseColour(&code))
        insert(code);
}

void AuthoringCommands::quickAnchor()
{
    QString name;
    // Cancelling the prompt, or confirming it with an empty name, inserts nothing.
    if (!Prompts::instance()->inputBox(TagVocabulary::anchorPrompt(), TagVocabulary::anchorCaption(), QString(), &name))
        return;
    if (name.isEmpty())
        return;
    insert(TagVocabulary::anchor(name));
}

} // namespace tw
