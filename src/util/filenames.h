#pragma once

#include <QString>

namespace tw {

// File names on disk are bytes; Qt shows a name that is not valid UTF-8 with U+FFFD in place of the
// bytes it cannot decode, and using that text as a path reaches a different file (or none). When a
// path names such an entry (a file dialog lists them that way), the answer says why it cannot be
// used; otherwise it is empty.
QString UnrepresentableNameProblem(const QString &path);

} // namespace tw
