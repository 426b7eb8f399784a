#ifndef ABSTRACTFORM_H
#define ABSTRACTFORM_H

#include <QSqlRecord>
#include <QWidget>

class FieldListWidget;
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
    QString title() const;
    void setIcon(const QIcon &icon);
    void setWidget(QWidget *widget);

    // Whether what the form shows differs from what was loaded.
    virtual bool isModified() { return false; }
    // Forms open inside this one are settled before this one is saved or
    // left: each modified one asked about, then closed. False when the user
    // chose to stay with one of them.
    virtual bool closeInnerForms() { return true; }
    // The fields of the record whose history the form offers; none when
    // the form keeps no history.
    virtual FieldListWidget *recordFields() const { return nullptr; }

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
