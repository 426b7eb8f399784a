#ifndef COMMENTFIELDWIDGET_H
#define COMMENTFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QPushButton;

// A formatted comment, kept as the HTML of the text editor and edited in
// a tool dialog opened from the button.
class CommentFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit CommentFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    QPushButton *button() const { return commentButton; }

public slots:
    void showTextEditor();

private:
    QPushButton *commentButton;
    QString comment = QString("");
};

#endif // COMMENTFIELDWIDGET_H
