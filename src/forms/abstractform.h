#ifndef ABSTRACTFORM_H
#define ABSTRACTFORM_H

#include <QSqlRecord>
#include <QWidget>

class QIcon;
class QLabel;
class QVBoxLayout;

// Base of every record form: a header (icon, title) above one body widget.
// A browser drives it through load() and save().
class AbstractForm : public QWidget
{
    Q_OBJECT
public:
    explicit AbstractForm(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setIcon(const QIcon &icon);
    void setWidget(QWidget *widget);

public slots:
    // True when the record was stored.
    virtual bool save() = 0;
    virtual void load(QSqlRecord record) = 0;

protected:
    QLabel *titleLabel;
    QLabel *iconLabel;
    QVBoxLayout *bodyLayout;
};

#endif // ABSTRACTFORM_H
