#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QSize>

#include <functional>

class QPainter;

class QWidget;
class QLineEdit;

// Window placement and unit helpers. Twips are 1440 per inch at the screen's logical DPI.
namespace tw {

void CenterOnScreen(QWidget *window);
void CenterOver(QWidget *window, QWidget *owner);
QSize ScreenSize();
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int FrameWidth();
QFont IconTitleFont();
// The icon-title font as the project lists show it: its face, size, weight and slant only.
QFont ListFont();
// Keys that a text box filtering what may be typed lets through untouched: the dialog's buttons
// and focus keys (Return, Enter, Escape, Tab, Backtab), and Delete, an editing key, though some
// platforms give it a character.
bool IsDialogOrDeleteKey(int key);
void SelectAllText(QLineEdit *edit);
// A text box cuts what it is given at 32,767 characters unless told otherwise; ours keep all of it
// (a whole selection, a long path or address).
void KeepWholeText(QLineEdit *edit);
// An icon of `size` logical pixels drawn by `paint` on `background`, sharp on screens of one, two
// and three device pixels per pixel; `paint` is told the ratio it draws at.
QIcon DrawnIcon(QSize size, const std::function<void(QPainter &, int ratio)> &paint,
                const QColor &background = Qt::transparent);
// Keeps the user interface alive for about this many seconds.
void Pause(double seconds);

// Shows the wait pointer for as long as it lives; restored on every way out.
class WaitCursor
{
public:
    enum Kind { Wait = 11, ArrowWait = 13 };
    explicit WaitCursor(Kind kind = Wait);
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
    void restore();

private:
    bool m_active = true;
};

} // namespace tw
