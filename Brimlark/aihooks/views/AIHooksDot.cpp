#include "Brimlark/aihooks/views/AIHooksDot.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

AIHooksDot::AIHooksDot(const QColor& color, int diameter, QWidget* parent) : QWidget(parent), m_color(color) {
    setFixedSize(diameter, diameter);
}

void AIHooksDot::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    m_key.clear();
    update();
}

void AIHooksDot::paintEvent(QPaintEvent*) {
    // Every row has a light, and a list that moves repaints all the rows that show: the round
    // edge is rasterised once per colour, size and scale, and blitted after that.
    const qreal scale = devicePixelRatioF();
    if (m_key.isEmpty() || m_keyScale != scale || m_keySize != size()) {
        m_keyScale = scale;
        m_keySize = size();
        m_key = QStringLiteral("brimlark-hooks-dot-%1-%2x%3-%4")
                    .arg(m_color.rgba(), 0, 16)
                    .arg(width())
                    .arg(height())
                    .arg(scale);
    }
    QPixmap dot;
    if (!QPixmapCache::find(m_key, &dot)) {
        dot = QPixmap(QSizeF(QSizeF(size()) * scale).toSize());
        dot.setDevicePixelRatio(scale);
        dot.fill(Qt::transparent);
        QPainter shape(&dot);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.setPen(Qt::NoPen);
        shape.setBrush(m_color);
        shape.drawEllipse(QRectF(rect()));
        shape.end();
        QPixmapCache::insert(m_key, dot);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, dot);
}
