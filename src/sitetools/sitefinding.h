#pragma once
#include <QString>
namespace tw {
struct SiteFinding {
    enum class Severity { Error, Warning, Info };
    QString file;        // full path of the page the finding is in
    int line = 0;        // 1-based; 0 when the finding is about the whole file
    int column = 0;      // 1-based
    QString reference;   // empty for validation findings
    QString message;     // one line
    Severity severity = Severity::Error;
};
} // namespace tw
