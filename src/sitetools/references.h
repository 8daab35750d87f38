#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The references of a page and the targets it offers to fragments, found by one pass over its text
// that knows tags, quoting, comments, scripts and style blocks but builds no tree.
namespace tw::References {

struct Reference {
    QString text;       // as written, entities not decoded
    int line;           // 1-based
    int column;         // 1-based, in characters of the line
    bool inBaseTag;     // the href of <base>
};

// Every reference of a page's text: href, src, background, action, srcset (each candidate),
// <link href>, <script src>, url(...) in style attributes and <style> blocks, <base href> (marked);
// nothing inside comments or inside <script>...</script> bodies. Never hangs or crashes on any input.
QList<Reference> Extract(const QString &pageText);

struct PageScan {
    QList<Reference> references;   // as Extract gives them
    QSet<QString> anchors;         // every id= and name= value, entities decoded
};
// Extract, and the anchors, in the same pass.
PageScan Scan(const QString &pageText);

// The attribute value with its character references (&amp; &#38; &#x26; and the common names) decoded.
QString DecodeEntities(const QString &value);

} // namespace tw::References
