/*
 * Checks the two lookups of MenuHints that the status bar relies on. key() turns a menu caption
 * into a lookup key: it cuts at the first Tab, drops every "&", trims blanks at both ends and
 * lower-cases the rest, while blanks inside stay. hint() returns the table text whose row key
 * equals that key exactly, or an empty string when no row matches. A last test walks table() to
 * make sure every row's key is already in key form and has text.
 */
#include "help/menuhints.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

TEST(MenuHints, KeyOfACaption)
{
    // Each row pairs a caption with the key expected from it; the caption is streamed with a
    // failure so the failing row can be told apart.
    const struct
    {
        const char *caption, *key;
    } rows[] = {
        {"Cu&t\tCtrl+X", "cut"},                 // the shortcut column goes
        {"&Paste\tCtrl+V", "paste"},
        {"Ta&g Toolbar ", "tag toolbar"},         // trailing blank
        {"  Save &As  ", "save as"},
        {"&& (&&amp)", "(amp)"},                  // every "&" goes, then the blanks
        {"Copy\there...", "copy"},                // cut at the first Tab, whatever follows
        {"BLINK (Netscape only)", "blink (netscape only)"},
        {"Open w/ &Association", "open w/ association"},
        {"", ""},
        {"\tCtrl+X", ""},
        {"&", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MenuHints::key(QString::fromUtf8(row.caption)), QString::fromUtf8(row.key)) << row.caption;
}

TEST(MenuHints, OnlyTheFirst255CharactersOfACaptionCount)
{
    // 254 blanks plus "Cut" makes 257 characters. Only the first 255 count, so 254 blanks and "C"
    // remain, and trimming and lower-casing leave "c". With 255 blanks the kept part is nothing
    // but blanks and trims to empty.
    EXPECT_EQ(MenuHints::key(QString(254, QLatin1Char(' ')) + QStringLiteral("Cut")), QStringLiteral("c"));
    EXPECT_TRUE(MenuHints::key(QString(255, QLatin1Char(' ')) + QStringLiteral("Cut")).isEmpty());
}

TEST(MenuHints, HintOfAHighlightedCaption)
{
    const struct
    {
        // An empty expected hint means the lookup must find no row, so near misses such as
        // "Cancel..." against "cancel.." return "".
        const char *caption, *hint;
    } rows[] = {
        {"Cu&t\tCtrl+X", "Deletes selected text from the editor and pastes it to the clipboard"},
        {"&& (&&amp)", "Inserts an ampersand..."},
        {"Empty Trash", "Removes all trash contents."},
        {"\u00A9 (&&copy)", "Inserts the copyright sign.."},
        {"\u00B6 (&&para)", "Inserts the paragraph end sign.."},
        {"&Comment (<!--)", "Comments out selected text.. This text will not be shown in the browser"},
        {"Strike Thru (<STRIKE>)", "Puts a real ugly line through text.."},
        {"+1", "Renders text 1 size larger then your browsers default"},
        {"-3", "Renders text 3 sizes smaller then your browsers default"},
        {"Ta&g Toolbar ", "Toggles wether the Tag Toolbar is Visible or not.."},
        {"Copy here...", "Copy's selected files to current folder."},
        {"&Copy", "Copies selected text to Clipboard"},
        {"Expand..", "Expands the currently selected folder."},
        {"Collapse...", "Collapses the currently selected folder."},
        {"Cancel..", "Cancel the menu."},
        {"Settings.", "Change your upload settings."},
        {"Delete File", "WARNING! File will be deleted from your drive."},
        {"Remove Folder...", "Remove the selected folder from your project.(note: one project folder must exist)"},
        // The key must equal a row's key exactly: near misses find nothing.
        {"Cancel...", ""},
        {"Settings", ""},
        {"Project Folder", ""},
        {"Project  Builder...", ""},
        // Font names, colours, custom tags, submenu titles and items without a row.
        {"Arial", ""},
        {"Navy", ""},
        {"mytag", ""},
        {"&Font Faces", ""},
        {"Re-&Color", ""},
        {"Contents..", ""},
        {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(MenuHints::hint(QString::fromUtf8(row.caption)), QString::fromUtf8(row.hint)) << row.caption;
}

TEST(MenuHints, EveryRowCanBeReached)
{
    // A key that is not already in key form (capitals, "&", blanks, a Tab) would never be found.
    for (const MenuHints::Row &row : MenuHints::table()) {
        // key() must return a row's key unchanged, so that a caption written exactly as the key
        // maps back to that row.
        EXPECT_EQ(MenuHints::key(row.key), row.key) << row.key.toStdString();
        // An empty hint could not be told apart from a lookup that found no row.
        EXPECT_FALSE(row.hint.isEmpty()) << row.key.toStdString();
    }
}

} // namespace
