#ifndef CENTREFORM_H
#define CENTREFORM_H

#include "abstractform.h"
#include "fields/fieldlistwidget.h"

// A centre of a protocol: where it runs, its milestones, a comment.
class CentreForm : public AbstractForm
{
    Q_OBJECT
public:
    explicit CentreForm(QWidget *parent = nullptr);

public slots:
    bool save() override;
    void load(QSqlRecord record) override;
    FieldListWidget *fieldListWidget() const;

private:
    void buildFields();

    FieldListWidget *fieldList;
};

#endif // CENTREFORM_H
