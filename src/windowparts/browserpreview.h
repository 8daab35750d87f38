#pragma once

namespace tw {

class DocumentSession;

// "View in Browser": shows the document in the desktop's web browser. A document with a file
// is saved first and shown from its file; an untitled one is written to "temp.htm" in the data
// directory (readable by its owner only) and stays untitled and unsaved. Failures are told
// through the program's message boxes.
void ViewInBrowser(DocumentSession *document);

} // namespace tw
