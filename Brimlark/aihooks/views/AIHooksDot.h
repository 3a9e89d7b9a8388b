#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

// The small round status light of the hook views.
class AIHooksDot : public QWidget {
    Q_OBJECT
public:
    AIHooksDot(const QColor& color, int diameter, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    // The shared raster's name in the pixmap cache, and the size and scale it was named for.
    QString m_key;
    QSize m_keySize;
    qreal m_keyScale = 0;
};
