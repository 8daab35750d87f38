#pragma once

#include <QElapsedTimer>
#include <QFrame>
#include <QObject>
#include <QPointer>

class QKeyEvent;
class QLabel;
class QMouseEvent;
class QTimer;

namespace tw {

class EditorControl;
struct Settings;

// The popup `Tips`: a small window that shows a tag's syntax under the caret. It never takes the
// keyboard focus from the editor; it closes itself after "CloseTag" seconds when that is set.
class TagPopup : public QFrame
{
    Q_OBJECT

public:
    TagPopup(EditorControl *rich, const Settings *settings, QWidget *owner);

    QString text() const;
    // Shows `text` with the popup's top left corner at `topLeft` (global pixels, just below the
    // caret's line of `lineHeight` pixels).
    void showText(const QString &text, const QPoint &topLeft, int lineHeight);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveFocusBack();

    EditorControl *m_rich;
    const Settings *m_settings;
    QLabel *m_label;
    QTimer *m_timer1; // auto-close
    QTimer *m_timer2; // focus back to the editor, at most once a second
    QElapsedTimer m_lastFocus;
};

// Drives the tag popup from the editor's keys, clicks and selections, and looks tags up.
class TagTips : public QObject
{
    Q_OBJECT

public:
    // Loads the popup hidden, owned by `window` so that it stays above it.
    TagTips(EditorControl *rich, const Settings *settings, QWidget *window, QObject *parent = nullptr);
    ~TagTips() override;

    // Looks TipTag up and shows the popup; false when nothing matches.
    bool ShowTagHelp();
    // Shows `text` in the popup just below the caret.
    void ShowTipAtCaret(const QString &text);
    void hide();
    bool isShown() const;
    // Unloads the popup window (at shutdown); later calls do nothing.
    void unload();

    TagPopup *popup() const { return m_popup; }
    QString tipTag() const { return m_tipTag; }
    void setTipTag(const QString &tag) { m_tipTag = tag; }
    QString tipText() const { return m_tipText; }

private:
    void onKeyDown(QKeyEvent *event);
    void onMouseDown();
    void onSelectionChanged();
    void reexamine();

    EditorControl *m_rich;
    const Settings *m_settings;
    QPointer<TagPopup> m_popup;
    QString m_tipTag;
    QString m_tipText;
};

} // namespace tw
