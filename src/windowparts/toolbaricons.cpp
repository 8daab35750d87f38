/*
 * Draws the program's fallback toolbar icons in code, keyed by icon theme names. Each drawing is a
 * lambda in one static map that paints in 16 by 16 coordinates. Shared helpers draw the recurring
 * page, text-line and folder shapes in a fixed palette. BundledIcon looks a name up and hands its
 * drawing to DrawnIcon, and ThemeIcon prefers the theme's icon, passing the drawn one as its
 * fallback.
 */
#include "toolbaricons.h"

#include "desktop/screen.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace tw {

namespace {

// Shared colours: outline ink, page fill, folder yellow and an accent blue; darker() and lighter()
// derive the other shades from them.
const QColor kInk(40, 40, 40);
const QColor kPaper(255, 255, 255);
const QColor kFolder(232, 184, 72);
const QColor kBlue(52, 101, 164);

using Drawing = std::function<void(QPainter &)>;

// A page with a folded top right corner.
void page(QPainter &p, const QRectF &r)
{
    // Coordinates ending in .5 put 1-unit strokes on pixel centres, so outlines stay sharp under
    // antialiasing. The fold cuts 3.5 units off the top right corner, and the polyline draws the
    // crease as an L.
    const qreal fold = 3.5;
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - fold, r.top());
    path.lineTo(r.right(), r.top() + fold);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawPolyline(QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                              QPointF(r.right(), r.top() + fold)}));
}

// Draws count grey rules 2 units apart, starting at the rect's top and spanning its width; the
// height is ignored. For example, edit-copy passes a zero-height rect at y 8.5 and gets rules at
// 8.5, 10.5 and 12.5.
void lines(QPainter &p, const QRectF &r, int count)
{
    p.setPen(QPen(QColor(140, 140, 140), 1));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(r.left(), r.top() + 2.0 * i), QPointF(r.right(), r.top() + 2.0 * i));
}

void folder(QPainter &p, const QRectF &r)
{
    QPainterPath path;
    // The tab runs 1.5 units below the top for the left 40 percent, then slopes down to 3 units by
    // the midpoint, and the body fills the rest. For a 14-wide rect the tab ends 5.6 units in.
    path.moveTo(r.left(), r.top() + 1.5);
    path.lineTo(r.left() + r.width() * 0.4, r.top() + 1.5);
    path.lineTo(r.left() + r.width() * 0.5, r.top() + 3);
    path.lineTo(r.right(), r.top() + 3);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(kFolder.darker(160), 1));
    p.setBrush(kFolder);
    p.drawPath(path);
}

const std::map<QString, Drawing> &drawings()
{
    // Built once, on the first call, and shared after that. Each drawing relies on the pen and
    // brush left by its previous step, so the order of the set calls inside a drawing matters.
    static const std::map<QString, Drawing> all = {
        {QStringLiteral("document-new"),
         [](QPainter &p) {
             // A page at the left, with an orange plus sign centred at (12,12) overlapping its
             // lower right.
             page(p, QRectF(3.5, 1.5, 9, 13));
             p.setPen(QPen(QColor(204, 140, 0), 1.5));
             p.drawLine(QPointF(12, 9), QPointF(12, 15));
             p.drawLine(QPointF(9, 12), QPointF(15, 12));
         }},
        {QStringLiteral("document-open"),
         [](QPainter &p) {
             folder(p, QRectF(0.5, 3.5, 14, 10));
             // The flap is drawn after the folder with the folder's darker pen still set, so it
             // shares the outline and sits in front as the open cover.
             QPainterPath flap;
             flap.moveTo(3, 7.5);
             flap.lineTo(15.5, 7.5);
             flap.lineTo(13.5, 13.5);
             flap.lineTo(0.5, 13.5);
             flap.closeSubpath();
             p.setBrush(kFolder.lighter(120));
             p.drawPath(flap);
         }},
        {QStringLiteral("document-save"),
         [](QPainter &p) {
             p.setPen(QPen(kBlue.darker(150), 1));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
             p.setBrush(kPaper);
             p.drawRect(QRectF(4.5, 1.5, 7, 5));
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(QRectF(4.5, 9.5, 7, 5));
         }},
        {QStringLiteral("folder"),
         [](QPainter &p) {
             // Two small folders, joined by an L-shaped line that runs from under the upper one to
             // the left edge of the lower one.
             folder(p, QRectF(0.5, 0.5, 9, 7));
             folder(p, QRectF(6.5, 8.5, 9, 7));
             p.setPen(QPen(kInk, 1));
             p.drawPolyline(QPolygonF({QPointF(3.5, 7.5), QPointF(3.5, 12.5), QPointF(6.5, 12.5)}));
         }},
        {QStringLiteral("web-browser"),
         [](QPainter &p) {
             const QRectF globe(1.5, 1.5, 13, 13);
             p.setPen(QPen(kBlue.darker(150), 1));
             p.setBrush(QColor(120, 170, 230));
             p.drawEllipse(globe);
             p.setBrush(Qt::NoBrush);
             // The narrower ellipse and the four lines give the globe its meridians, equator and
             // two parallels, drawn with no fill over the blue disc.
             p.drawEllipse(QRectF(5, 1.5, 6, 13));
             p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
             p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
             p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
             p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
         }},
        {QStringLiteral("view-split-left-right"),
         [](QPainter &p) {
             // The source at the left, the page as drawn at the right.
             p.setPen(QPen(kInk, 1));
             p.setBrush(Qt::white);
             p.drawRect(QRectF(1.5, 2.5, 13, 11));
             p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
             for (double y : {5.0, 7.5, 10.0})
                 p.drawLine(QPointF(3, y), QPointF(6.5, y));
             // The right half has no outline: a light block stands for an image and two blue bars
             // for text.
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(120, 170, 230));
             p.drawRect(QRectF(9.5, 4, 3.5, 3));
             p.setBrush(kBlue);
             p.drawRect(QRectF(9.5, 8.5, 3.5, 1.2));
             p.drawRect(QRectF(9.5, 10.8, 2.5, 1.2));
         }},
        {QStringLiteral("edit-cut"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1.2));
             // The blades cross at (8,6); the rings come after them with a thicker red pen, so
             // they cover the blade ends.
             p.drawLine(QPointF(5, 1), QPointF(11, 11));
             p.drawLine(QPointF(11, 1), QPointF(5, 11));
             p.setPen(QPen(QColor(180, 30, 30), 1.4));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QRectF(1.5, 10, 5, 5));
             p.drawEllipse(QRectF(9.5, 10, 5, 5));
         }},
        {QStringLiteral("edit-copy"),
         [](QPainter &p) {
             page(p, QRectF(1.5, 1.5, 8, 10));
             page(p, QRectF(6.5, 4.5, 8, 10));
             // The rules go only on the front page, which is drawn last and hides part of the back
             // page.
             lines(p, QRectF(8.5, 8.5, 4, 0), 3);
         }},
        {QStringLiteral("edit-paste"),
         [](QPainter &p) {
             p.setPen(QPen(QColor(110, 70, 30), 1));
             p.setBrush(QColor(170, 120, 60));
             p.drawRoundedRect(QRectF(1.5, 2.5, 11, 13), 1, 1);
             p.setBrush(QColor(190, 190, 190));
             p.drawRect(QRectF(4.5, 1.5, 5, 3));
             page(p, QRectF(6.5, 6.5, 8, 9));
         }},
        {QStringLiteral("edit-delete"),
         [](QPainter &p) {
             // Round caps keep the ends of the thick cross from being cut square.
             p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
             p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
         }},
        {QStringLiteral("edit-undo"),
         [](QPainter &p) {
             p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             QPainterPath curve;
             curve.moveTo(4, 6);
             // The curve starts at (4,6), inside the arrowhead triangle, which is then filled over
             // it with no pen.
             curve.cubicTo(10, 2, 16, 7, 12, 13);
             p.drawPath(curve);
             p.setPen(Qt::NoPen);
             p.setBrush(kBlue);
             p.drawPolygon(QPolygonF({QPointF(1, 6), QPointF(7, 2), QPointF(7, 10)}));
         }},
        {QStringLiteral("help-contextual"),
         [](QPainter &p) {
             p.setPen(QPen(kInk, 1));
             p.setBrush(kPaper);
             // An outlined pointer arrow at the left, and a bold 9-pixel question mark centred in
             // the 8 by 10 box at the top right.
             p.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 12), QPointF(4, 9.5), QPointF(6, 14), QPointF(7.5, 13),
                                      QPointF(5.5, 8.5), QPointF(9, 8.5)}));
             QFont f = p.font();
             f.setPixelSize(9);
             f.setBold(true);
             p.setFont(f);
             p.setPen(kBlue);
             p.drawText(QRectF(8, 0, 8, 10), Qt::AlignCenter, QStringLiteral("?"));
         }},
    };
    return all;
}

} // namespace

QIcon BundledIcon(const QString &name)
{
    // An unknown name gives a null QIcon rather than a blank picture.
    const auto found = drawings().find(name);
    if (found == drawings().end())
        return QIcon();
    return DrawnIcon(QSize(16, 16), [&](QPainter &p, int) {
        // Antialiasing is turned on before each drawing, to match the half-unit coordinates used
        // above.
        p.setRenderHint(QPainter::Antialiasing);
        found->second(p);
    });
}

QIcon ThemeIcon(const QString &name)
{
    // QIcon::fromTheme answers with the fallback when the current theme has no icon of that name.
    // The bundled icon is built on every call, even when the theme has one.
    return QIcon::fromTheme(name, BundledIcon(name));
}

} // namespace tw
