#pragma once

#include <QString>

namespace tw {

// One problem (or note) a site tool found in a page, with where it is.
struct SiteFinding {
    enum class Severity { Error, Warning, Info };
    QString file;        // full path of the page the finding is in
    int line = 0;        // 1-based; 0 when the finding is about the whole file
    int column = 0;      // 1-based, in characters of the line
    QString reference;   // the reference as written in the page (empty when not about one)
    QString message;     // one line, e.g. "file not found", "exists only as \"logo.gif\" (letter case differs)"
    Severity severity = Severity::Error;
};

} // namespace tw
