#pragma once

namespace tw {

// What the Project Builder's drag data are called: the file view's entries, and the shown
// folder's items.
inline constexpr char kBuilderFilesMime[] = "application/x-tagwright-builder-files";
inline constexpr char kBuilderItemsMime[] = "application/x-tagwright-builder-items";

} // namespace tw
