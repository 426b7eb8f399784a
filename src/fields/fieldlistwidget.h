#ifndef FIELDLISTWIDGET_H
#define FIELDLISTWIDGET_H

#include <QMap>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class AbstractFieldWidget;
class QComboBox;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The body of a record form: one row per field (state button, label,
// editor) under section rows. Loads a record into the editors, saves it
// back, and keeps every field's state in the table "fields".
class FieldListWidget : public QWidget
{
    Q_OBJECT
public:
    // What the state filter offers, in order: shown text and state.
    struct StateChoice {
        const char *text;
        int state;
    };
    static const QList<StateChoice> &stateChoices();
    // The state that shows every row.
    static constexpr int allStates = -2;

    explicit FieldListWidget(const QString &table, QWidget *parent = nullptr);

    void addSection(const QString &title);
    void addField(const QString &label, const QString &name, AbstractFieldWidget *widget);

    QSqlRecord record();
    void setFieldValue(const QString &name, const QVariant &value);
    QVariant fieldValue(const QString &name);
    QStringList fieldNames() const;

    QString table() const { return tableName; }
    AbstractFieldWidget *fieldWidget(const QString &name) const { return fieldWidgets.value(name); }
    QToolButton *stateButton(const QString &name) const { return stateButtons.value(name); }
    QTreeWidgetItem *fieldItem(const QString &name) const { return fieldItems.value(name); }
    QTreeWidget *treeWidget() const { return tree; }
    QLineEdit *filterLineEdit() const { return filterEdit; }
    QComboBox *stateComboBox() const { return stateCombo; }

public slots:
    // The record and its states in one transaction: all stored, or nothing
    // and the "error" box. True when stored.
    bool save();
    void load(QSqlRecord rec);
    void load(QString table, int modelId);
    void load(QString query);
    void stateChanged();
    void itemClicked(QTreeWidgetItem *item, int col);
    void filter(QString filter);
    void filterState(int state);

private slots:
    void stateChoiceMade(int index);

private:
    void loadStates(int id);
    bool saveStates(int id);
    void resetStates();
    void paintRow(QTreeWidgetItem *item, QToolButton *button, int state);

    QMap<QString, AbstractFieldWidget *> fieldWidgets;
    QMap<QString, QTreeWidgetItem *> fieldItems;
    QMap<QString, QToolButton *> stateButtons;
    QString tableName;
    QSqlRecord m_record;
    QTreeWidget *tree;
    QLineEdit *filterEdit;
    QComboBox *stateCombo;
};

#endif // FIELDLISTWIDGET_H
