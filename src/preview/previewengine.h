#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QWidget;

namespace tw {

// The web engine behind the live preview, loaded from its own library the first time the pane is
// shown, so that a start with the pane hidden pays nothing for it. Plain virtual functions and
// callbacks, so the program and the library share no meta-objects.
class PreviewEngine
{
public:
    struct Callbacks
    {
        // A link was clicked; the pane itself never leaves its page.
        std::function<void(const QUrl &target)> linkActivated;
        // An element of the page was clicked: its lower-case tag name and its place among the
        // page's elements of that name, counted from 0 in document order.
        std::function<void(const QByteArray &tag, int ordinal)> elementClicked;
        // A page given to showPage() has finished loading (or failed to).
        std::function<void(bool ok)> pageShown;
    };

    virtual ~PreviewEngine() = default;

    virtual QWidget *widget() = 0;
    virtual void setCallbacks(const Callbacks &callbacks) = 0;
    // Shows `html` (UTF-8) as if it were the file `pagePath`, so that its relative pictures, style
    // sheets and scripts come from that file's folder. The scroll position is kept when the same
    // page is shown again.
    virtual void showPage(const QByteArray &html, const QString &pagePath) = 0;
    // Scrolls the element (as in elementClicked) into view, if it is not in view already.
    virtual void reveal(const QByteArray &tag, int ordinal) = 0;
    // Runs `script` in the page and hands its result to `done`, later, on this thread.
    virtual void runScript(const QString &script, const std::function<void(const QVariant &)> &done) = 0;
};

using CreatePreviewEngine = PreviewEngine *(*)(QWidget *parent);
inline constexpr const char *kCreatePreviewEngineSymbol = "twCreatePreviewEngine";

} // namespace tw
