#pragma once

#include <QString>

namespace tw {

// The main window's Find Next state: where the last search went on and what it looked for.
struct LastSearch
{
    qint32 start = 0;
    QString text;
    bool matchCase = false;
    bool wholeWord = false;
};

} // namespace tw
