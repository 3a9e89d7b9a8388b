#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The ring a kit control draws around itself while it holds the keyboard focus, once the user
// moves the focus with the keyboard (Tab, Backtab, a mnemonic) in its window; a click alone shows
// none. Drawn inside the control's own rectangle, over what the control painted, in the accent
// colour, so it shows on every fill the kit uses.
namespace FocusRing {

// Whether `widget` shows its ring now.
bool isShown(const QWidget* widget);

// Draws the ring on `painter` when `holder` shows it: a rounded rectangle along `edge` with
// `radius` (half the height for a capsule or a disc). The holder is the painting control itself,
// or the part of it that takes the focus where the ring goes round the whole (a row's slider).
void paint(QPainter& painter, const QWidget* holder, const QRectF& edge, qreal radius);

} // namespace FocusRing
