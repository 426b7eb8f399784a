#include "fieldlistwidget.h"

#include "abstractfieldwidget.h"
#include "store/sqlhelper.h"
#include "store/sqltransaction.h"

#include <QBrush>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const int columnCount = 3;

// How a state paints its row; other states leave the row as it was.
bool statePainting(int state, QColor *color, QString *icon)
{
    switch (state) {
    case 1:
        *color = QColor(0, 255, 0, 50);
        *icon = ":/icons/small/valid.png";
        return true;
    case 0:
        *color = QColor(255, 255, 0, 50);
        *icon = ":/icons/small/todo.png";
        return true;
    case -1:
        *color = QColor(255, 0, 0, 50);
        *icon = ":/icons/small/error.png";
        return true;
    default:
        return false;
    }
}

QString recordCondition(const QString &table, int id)
{
    return "table_name='" + table + "' AND field_id='" + QString::number(id) + "'";
}

} // namespace

const QList<FieldListWidget::StateChoice> &FieldListWidget::stateChoices()
{
    static const QList<StateChoice> choices = {
        {"tous", allStates}, {"valide", 1}, {"à faire", 0}, {"erreur", -1}};
    return choices;
}

FieldListWidget::FieldListWidget(const QString &table, QWidget *parent)
    : QWidget(parent), tableName(table)
{
    filterEdit = new QLineEdit(this);
    filterEdit->setObjectName("filterEdit");
    stateCombo = new QComboBox(this);
    stateCombo->setObjectName("stateCombo");
    for (const StateChoice &choice : stateChoices())
        stateCombo->addItem(QString::fromUtf8(choice.text), choice.state);
    tree = new QTreeWidget(this);
    tree->setObjectName("fieldTree");

    auto *layout = new QVBoxLayout(this);
    auto *filters = new QHBoxLayout;
    filters->addWidget(filterEdit);
    filters->addWidget(stateCombo);
    layout->addLayout(filters);
    layout->addWidget(tree);

    m_record = SqlHelper::emptyRecord(table);

    tree->setColumnCount(columnCount);
    tree->setHeaderHidden(true);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);

    connect(filterEdit, &QLineEdit::textChanged, this, &FieldListWidget::filter);
    connect(stateCombo, &QComboBox::currentIndexChanged, this, &FieldListWidget::stateChoiceMade);
}

void FieldListWidget::addSection(const QString &title)
{
    auto *item = new QTreeWidgetItem;
    const QBrush background(QColor("#2d67b2"));
    for (int column = 0; column < columnCount; ++column)
        item->setBackground(column, background);
    QFont font = item->font(2);
    font.setBold(true);
    item->setFont(2, font);
    item->setForeground(2, QBrush(Qt::white));
    item->setText(2, title);
    tree->addTopLevelItem(item);
    item->setSizeHint(2, QSize(20, 30));
}

void FieldListWidget::addField(const QString &label, const QString &name, AbstractFieldWidget *widget)
{
    auto *item = new QTreeWidgetItem;
    auto *button = new QToolButton(tree);
    button->setMaximumSize(32, 32);
    button->setObjectName("state_" + name);
    tree->addTopLevelItem(item);
    tree->setItemWidget(item, 0, button);
    item->setText(1, label);
    item->setTextAlignment(1, Qt::AlignTop);
    item->setData(1, Qt::UserRole, name);
    tree->setItemWidget(item, 2, widget);

    fieldWidgets.insert(name, widget);
    fieldItems.insert(name, item);
    stateButtons.insert(name, button);

    connect(button, &QToolButton::clicked, widget, &AbstractFieldWidget::toogleState);
    connect(widget, &AbstractFieldWidget::stateChanged, this, &FieldListWidget::stateChanged);
}

QSqlRecord FieldListWidget::record()
{
    for (int i = 0; i < m_record.count(); ++i) {
        if (AbstractFieldWidget *widget = fieldWidgets.value(m_record.fieldName(i)))
            m_record.setValue(i, widget->value());
    }
    return m_record;
}

void FieldListWidget::setFieldValue(const QString &name, const QVariant &value)
{
    if (AbstractFieldWidget *widget = fieldWidgets.value(name))
        widget->setValue(value);
}

QVariant FieldListWidget::fieldValue(const QString &name)
{
    if (AbstractFieldWidget *widget = fieldWidgets.value(name))
        return widget->value();
    return QVariant(0);
}

QStringList FieldListWidget::fieldNames() const
{
    QStringList names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        names << tree->topLevelItem(row)->data(1, Qt::UserRole).toString();
    return names;
}

bool FieldListWidget::save()
{
    QSqlRecord rec = record();
    int id = 0;
    bool saved = false;
    {
        SqlTransaction transaction;
        saved = transaction.isOpen() && SqlHelper::saveRecord(tableName, rec, &id) && saveStates(id)
                && transaction.commit();
        // Leaving the scope rolls back whatever is not committed, before the
        // box below holds the user.
    }
    if (!saved) {
        QMessageBox::critical(this, "error", "cannot save...", QMessageBox::Ok);
        return false;
    }
    // A second save of the same form updates the row it just stored.
    if (m_record.indexOf("id") >= 0)
        m_record.setValue("id", id);
    return true;
}

void FieldListWidget::load(QSqlRecord rec)
{
    m_record = rec;
    for (int i = 0; i < rec.count(); ++i) {
        if (AbstractFieldWidget *widget = fieldWidgets.value(rec.fieldName(i)))
            widget->setValue(rec.value(i));
    }
    resetStates();
    loadStates(rec.value("id").toInt());
    filterState(stateCombo->currentData().toInt());
    if (!filterEdit->text().isEmpty())
        filter(filterEdit->text());
}

void FieldListWidget::load(QString table, int modelId)
{
    load(SqlHelper::recordById(table, modelId));
}

void FieldListWidget::load(QString query)
{
    QSqlQuery sql;
    sql.setForwardOnly(true);
    if (!sql.exec(query))
        qDebug() << sql.lastError().text();
    if (sql.next()) {
        load(sql.record());
        return;
    }
    QSqlRecord empty = sql.record();
    empty.clearValues();
    load(empty);
}

void FieldListWidget::stateChanged()
{
    auto *widget = qobject_cast<AbstractFieldWidget *>(sender());
    const QString name = fieldWidgets.key(widget);
    QTreeWidgetItem *item = fieldItems.value(name);
    QToolButton *button = stateButtons.value(name);
    if (name.isNull() || !item || !button)
        return;
    item->setData(0, Qt::UserRole, widget->state());
    paintRow(item, button, widget->state());
}

void FieldListWidget::itemClicked(QTreeWidgetItem *, int)
{
}

void FieldListWidget::filter(QString filter)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        item->setHidden(!item->text(1).contains(filter, Qt::CaseSensitive));
    }
}

void FieldListWidget::filterState(int state)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        const QVariant data = item->data(0, Qt::UserRole);
        const bool shown = state == allStates || (data.isValid() && data.toInt() == state);
        item->setHidden(!shown);
    }
}

void FieldListWidget::stateChoiceMade(int index)
{
    filterState(index < 0 ? allStates : stateCombo->itemData(index).toInt());
}

void FieldListWidget::paintRow(QTreeWidgetItem *item, QToolButton *button, int state)
{
    QColor color;
    QString icon;
    if (!statePainting(state, &color, &icon))
        return;
    for (int column = 0; column < columnCount; ++column)
        item->setBackground(column, color);
    button->setIcon(QIcon(icon));
}

void FieldListWidget::resetStates()
{
    // Every record starts from "to do", unpainted: a field without a stored
    // state must not show the state of the record shown before.
    for (auto it = fieldWidgets.cbegin(); it != fieldWidgets.cend(); ++it) {
        {
            const QSignalBlocker blocker(it.value());
            it.value()->setState(0);
        }
        if (QTreeWidgetItem *item = fieldItems.value(it.key())) {
            item->setData(0, Qt::UserRole, 0);
            for (int column = 0; column < columnCount; ++column)
                item->setBackground(column, QBrush());
        }
        if (QToolButton *button = stateButtons.value(it.key()))
            button->setIcon(QIcon());
    }
}

void FieldListWidget::loadStates(int id)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec("SELECT * from fields WHERE " + recordCondition(tableName, id))) {
        qDebug() << query.lastError().text();
        return;
    }
    // Read to the end first: setState repaints, and PostgreSQL drops a
    // forward-only result when anything else runs meanwhile.
    QList<QPair<QString, int>> states;
    while (query.next())
        states.append({query.value("field_name").toString(), query.value("state").toInt()});
    for (const auto &state : states) {
        if (AbstractFieldWidget *widget = fieldWidgets.value(state.first))
            widget->setState(state.second);
    }
}

bool FieldListWidget::saveStates(int id)
{
    qDebug() << "save field state";
    QSqlQuery query;
    if (!query.exec("DELETE FROM fields WHERE " + recordCondition(tableName, id))) {
        qDebug() << "Cannot remove field states:" << query.lastError().text();
        return false;
    }
    const QString prefix = "INSERT INTO fields (table_name,field_name,field_id,state) VALUES ('" + tableName
                           + "','";
    for (auto it = fieldWidgets.cbegin(); it != fieldWidgets.cend(); ++it) {
        const QString statement = prefix + it.key() + "','" + QString::number(id) + "','"
                                  + QString::number(it.value()->state()) + "')";
        if (!query.exec(statement)) {
            qDebug() << QString("Cannot save field state:" + query.lastError().text());
            return false;
        }
    }
    return true;
}
