#ifndef ACCOMPLISHWIDGET_H
#define ACCOMPLISHWIDGET_H

#include <QWidget>

// One completion value as a bar, red at 0 to green at 1, with its number.
class AccomplishWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AccomplishWidget(QWidget *parent = nullptr);

public slots:
    void setValue(double value);
    double value() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value = 1.0;
};

#endif // ACCOMPLISHWIDGET_H
