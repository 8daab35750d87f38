/*
 * Holds a fixed table of HTML tag syntax hints and finds the hint for a tag opening typed or
 * selected in the editor. table() builds the list once and keeps it. lookUp shortens the opening
 * to the form the keys are written in, lower-cases it and compares it with each entry's keys; the
 * first match wins. A key either ends at the tag name ("<font") or carries a trailing blank ("<a
 * ", "<base "). This keeps "<base " and "<basefont" apart, and it means a bare "<a" finds nothing.
 */
#include "taghelp.h"

#include "util/utility.h"

namespace tw::TagHelp {

// The function-local static is built on the first call only, with thread-safe initialisation
// guaranteed since C++11, and it lives until program exit, so the returned reference stays valid.
const QList<Entry> &table()
{
    // Several keys can share one text, as "<dl", "<dt" and "<dd" do. Every key is lower case
    // because lookUp compares a lower-cased copy.
    static const QList<Entry> entries = {
        {{QStringLiteral("<font")}, QStringLiteral("<FONT FACE=FontName SIZE=FontSize COLOR=FontColor>TEXT</FONT>")},
        {{QStringLiteral("<applet")},
         QStringLiteral("<APPLET CODE=classfile CODEBASE=url WIDTH=n HEIGHT=n ALIGN=LEFT|RIGHT|TOP|MIDDLE|BOTTOM "
                        "NAME=name><PARAM NAME=name VALUE=value></APPLET>")},
        {{QStringLiteral("<area")},
         QStringLiteral("<AREA SHAPE=RECT|CIRCLE|POLY COORDS=x1,y1,x2,y2 HREF=url|#anchor TARGET=framename ALT=text NOHREF>")},
        {{QStringLiteral("<base ")}, QStringLiteral("<BASE HREF=url TARGET=window>")},
        {{QStringLiteral("<basefont")}, QStringLiteral("<BASEFONT SIZE=1-7 FACE=FontName COLOR=FontColor>")},
        {{QStringLiteral("<bgsound")}, QStringLiteral("<BGSOUND SRC=SoundURL LOOP=n|INFINATE>")},
        {{QStringLiteral("<body")},
         QStringLiteral("<BODY BACKGROUND=url BGCOLOR=color TEXT=color LINK=color VLINK=color ALINK=color>Page "
                        "Content</BODY>")},
        {{QStringLiteral("<dir")}, QStringLiteral("<DIR COMPACT><LI>First Item<LI>Second Item</DIR>")},
        {{QStringLiteral("<a ")},
         QStringLiteral("<A HREF=url|#anchor NAME=name TARGET=framename TITLE=browser title>Link Text</A>")},
        {{QStringLiteral("<!doctype")},
         QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">")},
        {{QStringLiteral("<dl"), QStringLiteral("<dt"), QStringLiteral("<dd")},
         QStringLiteral("<DL><DD>First Item to Describe<DT>Description</DL>")},
        {{QStringLiteral("<div")}, QStringLiteral("<DIV ALIGN=LEFT|CENTER|RIGHT CLASS=class ID=name STYLE=style>Content</DIV>")},
        {{QStringLiteral("<embed")},
         QStringLiteral("<EMBED SRC=url WIDTH=n HEIGHT=n AUTOSTART=TRUE|FALSE LOOP=TRUE|FALSE HIDDEN=TRUE|FALSE>")},
        {{QStringLiteral("<form")},
         QStringLiteral("<FORM ACTION=url METHOD=GET|POST ENCTYPE=type NAME=name TARGET=framename>Form Fields</FORM>")},
        {{QStringLiteral("<frame ")},
         QStringLiteral("<FRAME SRC=url NAME=framename SCROLLING=YES|NO|AUTO NORESIZE MARGINWIDTH=n MARGINHEIGHT=n "
                        "FRAMEBORDER=1|0>")},
        {{QStringLiteral("<frameset")},
         QStringLiteral("<FRAMESET COLS=\"Col1Width, Col2Width, etc..\" FRAMEBORDER=1|0 FRAMESPACING=n "
                        "ROWS=\"row1width, row2width, etc..\"><FRAME></FRAMESET>")},
        {{QStringLiteral("<iframe")},
         QStringLiteral("<IFRAME SRC=url NAME=framename WIDTH=n HEIGHT=n ALIGN=LEFT|RIGHT FRAMEBORDER=1|0 "
                        "SCROLLING=YES|NO|AUTO>Text for other browsers</IFRAME>")},
        {{QStringLiteral("<img")},
         QStringLiteral("<IMG SRC=url ALT=text WIDTH=n HEIGHT=n BORDER=n ALIGN=LEFT|RIGHT|TOP|MIDDLE|BOTTOM HSPACE=n "
                        "VSPACE=n USEMAP=#mapname>")},
        {{QStringLiteral("<input")},
         QStringLiteral("ALIGN=LEFT|CENTER|RIGHT MAXLENGTH=n NAME=name SIZE=n SRC=url TYPE=type(see help) VALUE=value>")},
        {{QStringLiteral("<isindex")}, QStringLiteral("<ISINDEX PROMPT=text ACTION=url>")},
        {{QStringLiteral("<link")}, QStringLiteral("<LINK REL=relation HREF=url TYPE=type TITLE=title>")},
        {{QStringLiteral("<li")}, QStringLiteral("<LI TYPE=DISC|CIRCLE|SQUARE|1|A|a|I|i VALUE=n>List Item")},
        {{QStringLiteral("<map")}, QStringLiteral("<MAP NAME=mapname><AREA SHAPE=RECT COORDS=x1,y1,x2,y2 HREF=url></MAP>")},
        {{QStringLiteral("<marquee")},
         QStringLiteral("<MARQUEE BEHAVIOR=SCROLL|SLIDE|ALTERNATE DIRECTION=LEFT|RIGHT BGCOLOR=color LOOP=n|INFINITE "
                        "SCROLLAMOUNT=n SCROLLDELAY=n WIDTH=n HEIGHT=n>Scrolling Text</MARQUEE>")},
        {{QStringLiteral("<menu")}, QStringLiteral("<MENU COMPACT><LI>First Item<LI>Second Item</MENU>")},
        {{QStringLiteral("<meta")}, QStringLiteral("<META NAME=name HTTP-EQUIV=header CONTENT=value>")},
        {{QStringLiteral("<object")},
         QStringLiteral("<OBJECT CLASSID=id CODEBASE=url DATA=url TYPE=type WIDTH=n HEIGHT=n NAME=name><PARAM "
                        "NAME=name VALUE=value></OBJECT>")},
        {{QStringLiteral("<ol")}, QStringLiteral("<OL TYPE=1|A|a|I|i START=n COMPACT><LI>First Item<LI>Second Item</OL>")},
        {{QStringLiteral("<select"), QStringLiteral("<option")},
         QStringLiteral("<SELECT NAME=name MULTIPLE SIZE=n><OPTION VALUE=value SELECTED>Option1</SELECT>")},
        {{QStringLiteral("<span")}, QStringLiteral("<SPAN CLASS=class ID=name STYLE=style>Text</SPAN>")},
        {{QStringLiteral("<style")}, QStringLiteral("<STYLE>TAGName {property1: value1; property2: value2; etc..}</STYLE>")},
        {{QStringLiteral("<table")},
         QStringLiteral("<TABLE BORDER=n WIDTH=n|n% CELLPADDING=n CELLSPACING=n BGCOLOR=color ALIGN=LEFT|CENTER|RIGHT>"
                        "<TR><TD>Cell</TD></TR></TABLE>")},
        {{QStringLiteral("<td")},
         QStringLiteral("<TD ALIGN=LEFT|CENTER|RIGHT VALIGN=TOP|MIDDLE|BOTTOM WIDTH=n|n% HEIGHT=n COLSPAN=n ROWSPAN=n "
                        "BGCOLOR=color NOWRAP>Cell Text</TD>")},
        {{QStringLiteral("<textarea")},
         QStringLiteral("<TEXTAREA NAME=name ROWS=n COLS=n WRAP=OFF|VIRTUAL|PHYSICAL>Default Text</TEXTAREA>")},
        {{QStringLiteral("<tr")},
         QStringLiteral("<TR ALIGN=LEFT|CENTER|RIGHT VALIGN=TOP|MIDDLE|BOTTOM BGCOLOR=color><TD>Cell</TD></TR>")},
        {{QStringLiteral("<ul")}, QStringLiteral("<UL TYPE=DISC|CIRCLE|SQUARE COMPACT><LI>First Item<LI>Second Item</UL>")},
    };
    return entries;
}

QString lookUp(QString *tipTag)
{
    // Find the first blank, if there is one.
    const qsizetype blank = tipTag->indexOf(QLatin1Char(' '));
    // The text is cut just after the first blank unless that blank is its last character: "<a
    // href" (blank at 2, size 7) becomes "<a ". A trailing blank is kept, as in "<table ".
    if (blank >= 0 && blank < tipTag->size() - 1)
        tipTag->truncate(blank + 1);
    // Each pass looks up the current text; only a miss on a text ending with a blank leads to
    // another pass, on the trimmed text.
    for (;;) {
        // The caller's text keeps its case; only the key being compared is lowered, so "<FONT"
        // finds the "<font" entry.
        const QString key = tipTag->toLower();
        // QStringList::contains compares whole strings, case-sensitively by default, so "<fon"
        // matches nothing and entry order decides only between equal keys.
        for (const Entry &entry : table())
            if (entry.keys.contains(key))
                return entry.syntax;
        // Example: "<table " misses, ends with a blank, becomes "<table" through TrimBlanks and
        // matches on the next pass; *tipTag then holds the trimmed form.
        if (!tipTag->endsWith(QLatin1Char(' ')))
            return QString();
        *tipTag = TrimBlanks(*tipTag);
    }
}

} // namespace tw::TagHelp
