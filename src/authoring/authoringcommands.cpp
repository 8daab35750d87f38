#include "authoringcommands.h"

#include "colourcoder.h"
#include "customtags.h"
#include "document/tagpopup.h"
#include "document/workspace.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

namespace tw {

namespace {

// A small picture for a tag toolbar button: its short text drawn in a box.
QIcon textIcon(const QString &text, const QColor &colour)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f = p.font();
    f.setPixelSize(text.size() > 2 ? 7 : 9);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawRect(0, 0, 15, 15);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
    return QIcon(pm);
}

QString menuCaption(const QString &plain)
{
    QString caption = plain;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

AuthoringCommands::AuthoringCommands(Workspace &ws, QObject *parent) : QObject(parent), m_ws(ws)
{
    m_coder = new ColourCoder(ws.rich, ws.document, this);
    connect(m_coder, &ColourCoder::statusChanged, this, [this](const QString &text) { m_ws.showStatus(text); });
    createHtmlMenu();
    createTagToolbar();
    connectCustomTagsMenu();
    enableColourCoding();
}

QString AuthoringCommands::quote() const
{
    return m_ws.quoteChar.isEmpty() ? QStringLiteral("\"") : m_ws.quoteChar;
}

QAction *AuthoringCommands::addItem(QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut)
{
    auto *a = new QAction(caption, m_ws.window);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    menu->addAction(a);
    return a;
}

QMenu *AuthoringCommands::addSubmenu(QMenu *menu, const char *name, const QString &caption)
{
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
    QMenu *html = m_ws.menu("tagLinks");
    if (!html)
        return;
    // The window shows empty placeholders until this menu is built.
    const QList<QMenu *> placeholders = html->findChildren<QMenu *>(Qt::FindDirectChildrenOnly);
    html->clear();
    qDeleteAll(placeholders);

    m_fontsMenu = addSubmenu(html, "mnuFONTS", QStringLiteral("&Font Faces"));
    // Hundreds of fonts do not fit on a screen: the list scrolls.
    m_fontsMenu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    addItem(m_fontsMenu, "fonts", QStringLiteral("none"));

    QMenu *colours = addSubmenu(html, "mnuFontColors", QStringLiteral("Font Colors"));
    const auto &fixed = TagVocabulary::fixedColours();
    for (int i = 0; i < fixed.size(); ++i) {
        QAction *a = addItem(colours, "mnuCol", fixed[i].caption);
        a->setProperty("index", i);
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
        connect(a, &QAction::triggered, this, [this, a] { wrap(TagVocabulary::fontSize(a->text(), quote())); });
    }

    QMenu *attributes = addSubmenu(html, "mnuFontAttrib", QStringLiteral("Font Attributes"));
    const QStringList &attributeCaptions = TagVocabulary::fontAttributeCaptions();
    for (int i = 0; i < attributeCaptions.size(); ++i) {
        QAction *a = addItem(attributes, "fattrib", attributeCaptions[i]);
        a->setProperty("index", i);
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
    addItem(builders, "mnuBuilder", QStringLiteral("&Project Builder"))->setEnabled(false);
    addSeparator(builders, "mnuB13");
    addItem(builders, "mnuPageWiz", QStringLiteral("&Page Builder"))->setEnabled(false);
    addItem(builders, "TagInsertLink", QStringLiteral("&Link Builder"))->setEnabled(false);
    addItem(builders, "mnuImageBuilder", QStringLiteral("&Image Builder"))->setEnabled(false);
    addItem(builders, "mnuImage", QStringLiteral("&Font Builder"))->setEnabled(false);

    QMenu *misc = addSubmenu(html, "mnumISCtags", QStringLiteral("&mISC"));
    connect(addItem(misc, "tagComment", QStringLiteral("&Comment (<!--)"), QKeySequence(QStringLiteral("Ctrl+Q"))),
            &QAction::triggered, this, [this] { wrap(TagVocabulary::comment()); });
    connect(addItem(misc, "tagLineBreak", QStringLiteral("&Line Break (BR)"), QKeySequence(QStringLiteral("Ctrl+B"))),
            &QAction::triggered, this, [this] { insert(TagVocabulary::lineBreak()); });
    connect(addItem(misc, "tagHR", QStringLiteral("&Horizontal Rule (HR)")), &QAction::triggered, this,
            [this] { insert(TagVocabulary::horizontalRule()); });
    addSeparator(misc, "mnuB14");
    for (const auto &entity : TagVocabulary::entities()) {
        const QString text = entity.text;
        connect(addItem(misc, entity.objectName, entity.caption), &QAction::triggered, this,
                [this, text] { insert(text); });
    }

    // The Custom Tags menu is also the last submenu here (the same menu, not a copy).
    if (QMenu *custom = m_ws.menu("mnuCustomTags")) {
        auto *entry = new QAction(QStringLiteral("Custom Tags"), m_ws.window);
        entry->setObjectName(QStringLiteral("mnuCustomTagsHtml"));
        entry->setMenu(custom);
        html->addAction(entry);
    }
}

void AuthoringCommands::createTagToolbar()
{
    auto *bar = m_ws.window->findChild<QToolBar *>(QStringLiteral("Toolbar2"));
    if (!bar)
        return;
    bar->clear();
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
    button(5, QStringLiteral("F"), QStringLiteral("Font Builder"))->setEnabled(false);
    connect(button(6, QStringLiteral("#"), QStringLiteral("Insert Color Code")), &QAction::triggered, this,
            &AuthoringCommands::insertChosenColourCode);
    button(7, QStringLiteral("A"), QStringLiteral("Link Builder"))->setEnabled(false);
    button(8, QStringLiteral("IMG"), QStringLiteral("Image Builder"))->setEnabled(false);
    bar->installEventFilter(this);
    m_tagBar = bar;
    if (m_ws.layout)
        m_ws.layout();
}

bool AuthoringCommands::eventFilter(QObject *watched, QEvent *event)
{
    // A click on the tag toolbar itself (between or beside its buttons) closes the tag popup.
    if (watched == m_tagBar && event->type() == QEvent::MouseButtonPress && m_ws.tips && m_ws.tips->isShown())
        m_ws.tips->hide();
    return QObject::eventFilter(watched, event);
}

void AuthoringCommands::connectCustomTagsMenu()
{
    QMenu *custom = m_ws.menu("mnuCustomTags");
    if (!custom)
        return;
    for (QAction *a : custom->actions())
        if (a->isSeparator() && a->objectName().isEmpty())
            a->setObjectName(QStringLiteral("mnuB15"));
    // Defining custom tags opens the options dialog, which is not part of this build yet.
    if (QAction *define = m_ws.action("mnuDefineCustom"))
        define->setEnabled(false);
}

void AuthoringCommands::enableColourCoding()
{
    if (QAction *a = m_ws.action("mnuReColorText")) {
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, &AuthoringCommands::ReColor);
    }
}

void AuthoringCommands::LoadMenuFonts()
{
    if (!m_fontsMenu)
        return;
    const QStringList names = TagVocabulary::fontFaceNames(QFontDatabase::families());
    if (names.isEmpty())
        return; // the first item keeps its caption "none"
    const QList<QAction *> old = m_fontsMenu->actions();
    m_fontsMenu->clear();
    qDeleteAll(old);
    for (int i = 0; i < names.size(); ++i) {
        // The caption shows the name as it is; the command writes the name itself.
        QAction *a = addItem(m_fontsMenu, "fonts", menuCaption(names[i]));
        a->setProperty("index", i);
        a->setData(names[i]);
        const QString name = names[i];
        connect(a, &QAction::triggered, this, [this, name] { wrap(TagVocabulary::fontFace(name, quote())); });
    }
}

void AuthoringCommands::LoadMenuTags()
{
    QMenu *custom = m_ws.menu("mnuCustomTags");
    if (!custom)
        return;
    // The items go above the separator; whatever items were there before are replaced.
    QAction *separator = nullptr;
    for (QAction *a : custom->actions()) {
        if (a->objectName() == QLatin1String("Custom")) {
            custom->removeAction(a);
            delete a;
        } else if (!separator && a->isSeparator()) {
            separator = a;
        }
    }
    auto addTagItem = [&](int index, const QString &caption) {
        auto *a = new QAction(caption, m_ws.window);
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
    EditorControl *rich = m_ws.rich;
    rich->setSelText(tags.around(rich->selText()));
}

void AuthoringCommands::insert(const QString &text)
{
    m_ws.rich->setSelText(text);
}

bool AuthoringCommands::chooseColour(QString *code)
{
    QColor chosen;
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
    if (!Prompts::instance()->inputBox(TagVocabulary::anchorPrompt(), TagVocabulary::anchorCaption(), QString(), &name))
        return;
    if (name.isEmpty())
        return;
    insert(TagVocabulary::anchor(name));
}

} // namespace tw
