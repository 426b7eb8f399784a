#ifndef MODELFIELDWIDGET_H
#define MODELFIELDWIDGET_H

#include "abstractfieldwidget.h"

#include <QStringList>

class QComboBox;

// A foreign key: offers the rows of a table by their text, keeps their id.
// The first entry is empty and stands for no choice; the others follow in
// the order of their texts. An id that no row has is kept as an entry of
// its own, "#13 (inconnu)", while it is current.
class ModelFieldWidget : public AbstractFieldWidget
{
    Q_OBJECT
public:
    // table and column are the program's own names, never typed input.
    ModelFieldWidget(const QString &table, const QString &column, QWidget *parent = nullptr);
    // A choice read from several columns: select is "SELECT id, part,
    // part... FROM ...", the program's own statement, never typed input.
    // The non-empty parts are joined here, as engines concatenate each their
    // own way; separators[i - 1] goes before part i (counted from 0), a
    // blank where none is given. Spell them QStringList{...}: a braced list
    // reads as a column too.
    ModelFieldWidget(const QString &select, const QStringList &separators, QWidget *parent = nullptr);

    // Reads the rows again, keeping the current choice; a failed read keeps
    // the entries offered so far and says so on the box.
    void readChoices() override;
    void applyChoices() override;
    void setValue(const QVariant &value) override;
    // The id of the entry whose text is typed (case and outer blanks aside),
    // else of the current entry; a null qlonglong for no choice.
    QVariant value() override;
    // Set when the typed text matches no entry; also marks the box.
    QString inputError() override;

    QComboBox *comboBox() const { return combo; }

private slots:
    void takeTypedText();

private:
    int typedIndex() const;
    void select(const QVariant &id);
    void markInput(bool invalid);

    QString selectStatement;
    QStringList separators;
    QComboBox *combo;
    QList<QPair<QString, QVariant>> readRows; // the last read's, for applyChoices()
    QString readFailure;
};

#endif // MODELFIELDWIDGET_H
