#ifndef COMMENTFIELDWIDGET_H
#define COMMENTFIELDWIDGET_H

#include "abstractfieldwidget.h"

class QPushButton;

// A formatted comment, kept as the small HTML of the text editor (or plain
// text) and edited in a dialog opened from the button.
class CommentFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    explicit CommentFieldWidget(QWidget *parent = nullptr);

    void setValue(const QVariant &value) override;
    QVariant value() override;

    // The editor's window title, e.g. "Commentaire — Centre C-H2-01";
    // "Commentaire" when empty.
    void setDialogTitle(const QString &title);
    QString dialogTitle() const;

    QPushButton *button() const { return commentButton; }

public slots:
    void showTextEditor();

private:
    QPushButton *commentButton;
    QString comment = QString("");
    QString m_dialogTitle;
};

#endif // COMMENTFIELDWIDGET_H
