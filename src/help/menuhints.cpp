/*
 * Maps a menu item's caption to its status-bar hint. key() reduces the caption to a lookup key,
 * and hintForKey scans a fixed table of key and hint pairs for an exact match. The table is
 * written as constexpr UTF-16 literals. It is turned into a list of QString rows only the first
 * time table() runs, and hintForKey, and so hint, reach it through table().
 */
#include "menuhints.h"

namespace tw::MenuHints {

namespace {
// The caption is cut to this length before the Tab is looked for, so a Tab after the 255th
// character is never seen and everything up to the cut is kept.
constexpr qsizetype kCaptionChars = 255;

// Each row holds plain pointers to null-terminated UTF-16 literals. This lets the whole table be a
// constexpr array, with no QString built until table() is first called.
struct StaticRow
{
    const char16_t *key, *hint;
};

// Compared in this order; the first equal key wins.
constexpr StaticRow kRows[] = {
        {u"new", u"Create a New html document"},
        {u"open", u"Open an existing html document..."},
        {u"revert", u"Restores file to how it was during the last save.."},
        {u"project builder", u"Speeds up the process of putting files in the 'Project View'"},
        {u"save", u"Saves the current document with the same filename as last time.."},
        {u"save as", u"Prompts for a filename before saving..."},
        {u"exit", u"Close Tagwright..."},
        {u"undo", u"Un-does the last edit procedure..."},
        {u"cut", u"Deletes selected text from the editor and pastes it to the clipboard"},
        {u"copy", u"Copies selected text to Clipboard"},
        {u"paste", u"Takes text from clipboard and puts it into the editor.."},
        {u"delete", u"Delete Selected text from editor.."},
        {u"word wrap", u"Toggles text wrapping on or off..."},
        {u"select all", u"Selects all the text in the editor..."},
        {u"find", u"Find text with-in the current document..."},
        {u"find next", u"Find the next occurence of text..."},
        {u"replace", u"Allows you to find certain text and replace it with something else..."},
        {u"goto line", u"Selects a certain line of text.. This is usefull for debugging scripts.."},
        {u"upper case", u"Converts selected text to all Upper Case letters..."},
        {u"lower case", u"Converts selected text to all Lower Case letters..."},
        {u"file toolbar", u"Toggles wether the File Toolbar is visible or not..."},
        {u"tag toolbar", u"Toggles wether the Tag Toolbar is Visible or not.."},
        {u"status bar", u"Toggles wether the Status Bar is visible or not..."},
        {u"project view", u"Toggles wether the project window is visible or not..."},
        {u"live preview", u"Shows the page beside its source, updated as you type..."},
        {u"options", u"Sets numerous options available for Tagwright..."},
        {u"view in browser", u"Opens the currently loaded html document in your web browser.."},
        {u"validate page", u"Lists the markup errors and warnings of the page in the editor..."},
        {u"tidy page", u"Cleans up the page's markup; Undo takes it back..."},
        {u"check links", u"Lists the links and pictures of the project's pages that point nowhere..."},
        {u"validate project", u"Lists the markup errors and warnings of every page of the project..."},
        {u"find and replace in project...", u"Finds text in every file of the project, and replaces it if you like..."},
        {u"find and replace in publish folder...", u"Finds text in every file of the Publish folder, and replaces it if you like..."},
        {u"quick link", u"Inserts a quick A tag around selected text.."},
        {u"quick anchor", u"Inserts a quick A tag with a specified anchorname.."},
        {u"quick color code", u"Inserts the hexadecimal value for a color you select..(This is not a tag)"},
        {u"page builder", u"Helps you create a skeleton page.."},
        {u"link builder", u"Lets you specify many aspects of an A tag before insertion.."},
        {u"font builder", u"Lets you specify aspects of the FONT tag before insertion.."},
        {u"comment (<!--)", u"Comments out selected text.. This text will not be shown in the browser"},
        {u"line break (br)", u"Inserts a Hard Line break.. Browsers will not wrap text without the br tag"},
        {u"horizontal rule (hr)", u"Inserts a Line Horizontally thru the Web page.."},
        {u"> (gt)", u"Inserts a Greater Then sign.."},
        {u"< (lt)", u"Inserts a Less Then sign.."},
        {u"(amp)", u"Inserts an ampersand..."},
        {u"© (copy)", u"Inserts the copyright sign.."},
        {u"® (reg)", u"Inserts a ® reserved or registered sign..."},
        {u"£ (pound)", u"Inserts the UK pound sign.."},
        {u"¶ (para)", u"Inserts the paragraph end sign.."},
        {u"non breaking space (nbsp)", u"Inserts a space that will not break when text is wrapped.."},
        {u"image builder", u"Built in Image Browser makes the IMG tag easy.."},
        {u"bold (<b>)", u"Renders text in bold print."},
        {u"italic (<i>)", u"Renders text in italics."},
        {u"underline (<u>)", u"Underlines selected text."},
        {u"strike thru (<strike>)", u"Puts a real ugly line through text.."},
        {u"superscript (<sup>)", u"Renders text in superscript."},
        {u"subscript (<sub>)", u"Renders text in subscript."},
        {u"blink (netscape only)", u"Text blinks.. This is a Netscape 3.0+ only extension.."},
        {u"marquee (ie only)", u"Internet Explorer 3.0+ only extension. Scrolls text accross the screen.."},
        {u"define custom tags", u"Lets you make your own tags."},
        {u"+1", u"Renders text 1 size larger then your browsers default"},
        {u"+2", u"Renders text 2 sizes larger then your browsers default"},
        {u"+3", u"Renders text 3 sizes larger then your browsers default"},
        {u"-1", u"Renders text 1 size smaller then your browsers default"},
        {u"-2", u"Renders text 2 sizes smaller then your browsers default"},
        {u"-3", u"Renders text 3 sizes smaller then your browsers default"},
        {u"expand", u"Expands the currently selected folder."},
        {u"expand..", u"Expands the currently selected folder."},
        {u"collapse", u"Collapses the currently selected folder."},
        {u"collapse...", u"Collapses the currently selected folder."},
        {u"add file", u"Browse for a file to add to the current folder."},
        {u"clear contents...", u"Removes everything from the currently selected folder."},
        {u"sort contents...", u"Sort the contents of the selected folder alphabetically."},
        {u"remove folder...", u"Remove the selected folder from your project.(note: one project folder must exist)"},
        {u"html file", u"Create a new html file in the current project."},
        {u"project folder...", u"Creates a new Top Level Project Folder."},
        {u"sub folder...", u"Create a new sub folder within the currently selected folder."},
        {u"cancel..", u"Cancel the menu."},
        {u"cancel", u"Cancel the menu."},
        {u"empty trash", u"Removes all trash contents."},
        {u"delete files in trash", u"WARNING! Deletes all files from trash, off of your drive."},
        {u"upload files", u"Upload files in your publich folder."},
        {u"settings.", u"Change your upload settings."},
        {u"copy here...", u"Copy's selected files to current folder."},
        {u"move here...", u"Move's selected files to current folder."},
        {u"open in editor", u"Attempts to open file in the editor. Default for html files."},
        {u"open w/ association", u"Opens the current file with it's associated program."},
        {u"remove", u"Removes the currently selected file from the project view."},
        {u"delete file", u"WARNING! File will be deleted from your drive."},
};
} // namespace

// For "&Save\tCtrl+S": left(255) keeps it whole, the Tab at index 5 cuts it to "&Save", removing
// "&" gives "Save", and trimming and lower case give "save", the key of the Save row. A caption
// without a Tab keeps all its text, so "Save &As..." becomes "save as...", which no row matches,
// and its hint is empty.
QString key(const QString &caption)
{
    QString k = caption.left(kCaptionChars);
    const qsizetype tab = k.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        k.truncate(tab);
    // Every ampersand is removed, a doubled "&&" included.
    k.remove(QLatin1Char('&'));
    // Trimming comes after the Tab cut, so spaces left before the shortcut column do not count; "
    // &Open " and "&Open" both give "open".
    return k.trimmed().toLower();
}

const QList<Row> &table()
{
    // The list is built on the first call and kept for the program's life. The returned reference
    // stays valid, and later calls convert nothing.
    static const QList<Row> rows = [] {
        QList<Row> list;
        for (const StaticRow &row : kRows)
            list.append({QString::fromUtf16(row.key), QString::fromUtf16(row.hint)});
        return list;
    }();
    return rows;
}

QString hintForKey(const QString &key)
{
    // No row has an empty key. An empty key, for example from a caption made only of spaces and
    // ampersands, returns at once without a scan.
    if (key.isEmpty())
        return QString();
    // A linear scan in table order with an exact, case-sensitive comparison. Every row key is in
    // lower case, as key() produces, so rows are matched only through key().
    for (const Row &row : table()) {
        if (row.key == key)
            return row.hint;
    }
    // An unknown key gives the same empty result as an empty one.
    return QString();
}

} // namespace tw::MenuHints
