#include "accomplishwidget.h"

#include <QPainter>

AccomplishWidget::AccomplishWidget(QWidget *parent) : QWidget(parent)
{ }

void AccomplishWidget::setValue(double value)
{
    m_value = value;
    update();
}

double AccomplishWidget::value() const
{
    return m_value;
}

void AccomplishWidget::paintEvent(QPaintEvent *)
{
    const double v = m_value;
    // Red is hue 0 and green 1/3, so 0.5 gives 1/6, yellow.
    const float hue = float((1.0 - v) * QColor(Qt::red).hsvHueF() + v * QColor(Qt::green).hsvHueF());
    QColor color = QColor::fromHsvF(qBound(0.0f, hue, 1.0f), 1.0f, 1.0f, 1.0f).toRgb();
    color.setAlpha(70);

    QPainter painter(this);
    painter.setBrush(color);
    painter.drawRect(0, 0, int(v * width()), height());
    painter.drawText(rect(), Qt::AlignCenter, QString::number(v, 'g', 6) + "%");
}
