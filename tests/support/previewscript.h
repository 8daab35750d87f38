#pragma once

#include "preview/previewengine.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace tw::test {

// The smallest GIF, one transparent pixel: a picture for the pages the preview shows.
inline const QByteArray kPixelGif = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7");

// Runs `script` in the page the preview shows and waits for its answer, at most 20 s. `answered`
// tells whether one came (a script may well answer nothing).
inline QVariant evaluateInPreview(PreviewEngine *engine, const QString &script, bool *answered = nullptr)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    engine->runScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    if (answered)
        *answered = done;
    return result;
}

// Waits, at most 20 s, until `script` answers true in the preview. The engine is asked for each
// round: a pane may load it meanwhile (none yet: the round counts as false).
inline bool eventuallyInPreview(const std::function<PreviewEngine *()> &engine, const QString &script)
{
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(50)) {
        PreviewEngine *e = engine();
        if (e && evaluateInPreview(e, script).toBool())
            return true;
    }
    return false;
}

} // namespace tw::test
