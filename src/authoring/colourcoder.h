#pragma once

#include <QByteArray>
#include <QObject>

namespace tw {

class DocumentSession;
class EditorControl;

// Colours the editor's text by kind (tags, comments, script blocks, other text) from the same
// conversion that writes the colour-coding RTF. Only the editor's styles change, never its text.
class ColourCoder : public QObject
{
    Q_OBJECT

public:
    // Editor style numbers: the RTF colour numbers, and one for text before the first switch.
    static constexpr int kAutomaticStyle = 17;
    static constexpr int kPointSize = 9;

    ColourCoder(EditorControl *rich, DocumentSession *document, QObject *parent = nullptr);

    void ReColor();
    bool isRunning() const { return m_running; }

    // The bytes the conversion reads for the editor's text: the document as it would be saved.
    // `mapped` is set when they are 8-bit bytes, each held in the editor as one to three bytes.
    static QByteArray sourceBytes(const QByteArray &editorBytes, int encoding, bool *mapped);

signals:
    // The status line's text while a run goes on.
    void statusChanged(const QString &text);

private:
    // The editor style of each byte of the editor's buffer, from the colours of `source`.
    static QByteArray editorStyles(const QByteArray &source, QByteArray colours, int encoding, bool mapped);
    void defineStyles();
    void progress(qsizetype chunk);
    void onInserted(qsizetype position, qsizetype length);

    EditorControl *m_rich;
    DocumentSession *m_document;
    bool m_running = false;
    bool m_coloured = false; // the editor's text carries colours from the last run
    qint64 m_lastProgress = 0;
};

} // namespace tw
