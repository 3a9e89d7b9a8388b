/*
 * A round icon button of fixed diameter for the panel. Clicks count only inside the disc, not in
 * the square's corners. paintEvent gets the disc and its symbol from paintButton. It paints them
 * either straight onto the widget or once into m_kept, which the colour and opacity setters clear
 * so the next paint redraws it. Three symbol names are stroked here as paths; any other name goes
 * to paintSymbol.
 */
#include "Brimlark/kit/PanelIconButton.h"

#include "Brimlark/kit/BrimlarkButtonStyle.h"
#include "Brimlark/kit/BrimlarkTheme.h"
#include "Brimlark/kit/FocusRing.h"
#include "Brimlark/kit/KeptDrawing.h"
#include "Brimlark/kit/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

PanelIconButton::PanelIconButton(const QString& symbol, const QString& accessibleName, int diameter,
                                 QWidget* parent)
    : QAbstractButton(parent), m_symbol(symbol), m_diameter(diameter),
      m_symbolColor(BrimlarkTheme::textSecondary()) {
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    // Both setFixedSize and sizeHint use the diameter, so the widget is square and the disc fills
    // it.
    setFixedSize(diameter, diameter);
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a click leaves the focus where it is.
    setFocusPolicy(Qt::TabFocus);
    BrimlarkButtonStyle(0.94, 0.92).apply(this);
}

void PanelIconButton::setSymbolColor(const QColor& color) {
    // An unchanged colour returns early and keeps the kept image.
    if (color == m_symbolColor)
        return;
    m_symbolColor = color;
    m_kept = QImage();
    update();
}

void PanelIconButton::setFillOpacity(double opacity) {
    // Compared exactly; any other value, however close, drops the kept image.
    if (opacity == m_fillOpacity)
        return;
    m_fillOpacity = opacity;
    m_kept = QImage();
    update();
}

QSize PanelIconButton::sizeHint() const {
    return {m_diameter, m_diameter};
}

bool PanelIconButton::hitButton(const QPoint& position) const {
    const QPointF centre = QRectF(rect()).center();
    const QPointF d = QPointF(position) - centre;
    // Squared distances are compared, so no square root is needed. Example: diameter 28 puts the
    // centre at (14, 14). A press at (2, 2) is 144 + 144 = 288 away, more than 196, so it misses.
    return d.x() * d.x() + d.y() * d.y() <= (m_diameter / 2.0) * (m_diameter / 2.0);
}

void PanelIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    // When canKeepDrawing turns down this pixel ratio, the disc is painted directly on every
    // paint.
    if (!canKeepDrawing(ratio)) {
        paintButton(painter);
        FocusRing::paint(painter, this, QRectF(rect()), width() / 2.0);
        return;
    }
    // The panel repaints around the button far more often than the button changes: the disc and
    // its symbol are drawn once into an image, again only when the size or a colour changes (the
    // setters drop the image).
    if (refitKeptImage(m_kept, size(), ratio)) {
        QPainter into(&m_kept);
        paintButton(into);
    }
    painter.drawImage(QPointF(0, 0), m_kept);
    // Over the kept image: the ring comes and goes with the focus, the image stays.
    FocusRing::paint(painter, this, QRectF(rect()), width() / 2.0);
}

void PanelIconButton::paintButton(QPainter& painter) const {
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel rim inside the widget.
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = BrimlarkTheme::surface();
    fill.setAlphaF(static_cast<float>(m_fillOpacity));
    painter.setBrush(fill);
    painter.setPen(QPen(BrimlarkTheme::stroke(), 1));
    painter.drawEllipse(disc);

    const QPointF c = disc.center();
    // The glyph step is 16 % of the diameter. At diameter 28 the step is 4.48, so a chevron is
    // 4.48 wide and 8.96 tall, and a fallback symbol gets a 13.44 square.
    const double s = m_diameter * 0.16;
    QPainterPath glyph;
    // The left chevron's tip sits at the centre, with its two ends half a step to the right; the
    // right chevron mirrors it.
    if (m_symbol == QLatin1String("chevron.left")) {
        glyph.moveTo(c.x() + s * 0.5, c.y() - s);
        glyph.lineTo(c.x() - s * 0.5, c.y());
        glyph.lineTo(c.x() + s * 0.5, c.y() + s);
    } else if (m_symbol == QLatin1String("chevron.right")) {
        glyph.moveTo(c.x() - s * 0.5, c.y() - s);
        glyph.lineTo(c.x() + s * 0.5, c.y());
        glyph.lineTo(c.x() - s * 0.5, c.y() + s);
    } else if (m_symbol == QLatin1String("xmark")) {
        glyph.moveTo(c.x() - s * 0.8, c.y() - s * 0.8);
        glyph.lineTo(c.x() + s * 0.8, c.y() + s * 0.8);
        glyph.moveTo(c.x() + s * 0.8, c.y() - s * 0.8);
        glyph.lineTo(c.x() - s * 0.8, c.y() + s * 0.8);
    } else {
        // Other symbols are drawn by paintSymbol in a square three steps wide round the centre.
        // They return here, skipping the stroke below.
        paintSymbol(painter, QRectF(c.x() - s * 1.5, c.y() - s * 1.5, s * 3, s * 3), m_symbol, m_symbolColor);
        return;
    }
    painter.setBrush(Qt::NoBrush);
    // Round caps and joins give the stroked lines soft ends.
    painter.setPen(QPen(m_symbolColor, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(glyph);
}
