#pragma once

#include <QStringList>

namespace tw {

// `tagwright --export-rtf IN OUT`: writes the colour-coding RTF of the file IN to OUT ("-" for
// standard output) without opening a window. Returns the process exit code; problems are
// reported on standard error.
int exportRtfCommand(const QStringList &arguments);

} // namespace tw
