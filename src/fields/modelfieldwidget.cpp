#include "modelfieldwidget.h"

#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QList>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStyle>

#include <algorithm>
#include <optional>

namespace {

// Marks the entry that stands for an id no row has.
constexpr int UnknownRole = Qt::UserRole + 1;

// Drivers hand ids back as int, qlonglong or text.
std::optional<qlonglong> integerId(const QVariant &id)
{
    if (id.isNull())
        return std::nullopt;
    bool ok = false;
    // Going through text treats every form alike: 13 as a number and " 13 " as text both give 13,
    // while "A7" gives no number.
    const qlonglong number = id.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qlonglong>(number) : std::nullopt;
}

// Numeric ids get one type, so text "13" is kept as the qlonglong 13; an id that is no integer
// passes unchanged.
QVariant canonicalId(const QVariant &id)
{
    const std::optional<qlonglong> number = integerId(id);
    return number ? QVariant(*number) : id;
}

// Null matches only null, not 0. Two integers compare by value, so text "007" equals 7; otherwise
// the texts must be identical, case included.
bool sameId(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const std::optional<qlonglong> x = integerId(a);
    const std::optional<qlonglong> y = integerId(b);
    if (x && y)
        return *x == *y;
    return a.toString() == b.toString();
}

bool sameText(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// A null that still has the integer type, unlike an invalid QVariant.
QVariant noId()
{
    return QVariant(QMetaType::fromType<qlonglong>());
}

} // namespace

ModelFieldWidget::ModelFieldWidget(const QString &table, const QString &column, QWidget *parent)
    : ModelFieldWidget("SELECT id," + column + " FROM " + table, QStringList(), parent)
{ }

ModelFieldWidget::ModelFieldWidget(const QString &select, const QStringList &separators, QWidget *parent)
    : AbstractFieldWidget(parent), selectStatement(select), separators(separators), combo(new QComboBox(this))
{
    setWidget(combo);
    combo->setEditable(true);
    // Typed text must pick a row, not become an entry without an id.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setStyleSheet("QComboBox[invalidInput=\"true\"] { border: 2px solid #d32f2f; }");
    // Must exist before the rows are added: applyChoices() keeps entry 0 and clears only what
    // follows it.
    combo->addItem(QString());
    refreshChoices();

    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, &ModelFieldWidget::takeTypedText);
    // Typing can only clear the mark here. Setting it on each key would flag text that is merely
    // unfinished.
    connect(combo, &QComboBox::editTextChanged, this, [this] {
        if (typedIndex() >= 0)
            markInput(false);
    });
}

void ModelFieldWidget::readChoices()
{
    readRows.clear();
    readFailure.clear();
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!query.exec(selectStatement)) {
        readFailure = query.lastError().text();
        return;
    }
    QList<QPair<QString, QVariant>> &rows = readRows;
    while (query.next()) {
        QString text;
        for (int i = 1; i < query.record().count(); ++i) {
            const QString part = query.value(i).toString().trimmed();
            if (part.isEmpty())
                continue;
            // Column i takes separator i - 2, the one in front of it. With parts "A", "", "B" and
            // separators " " and "/", the text is "A/B": an empty part takes its own separator
            // away with it.
            if (!text.isEmpty())
                text += separators.value(i - 2, " ");
            text += part;
        }
        rows.append({text, canonicalId(query.value(0))});
    }
    // A result cut short ends next() without a word.
    if (query.lastError().isValid()) {
        readFailure = query.lastError().text();
        return;
    }
    // Engines order rows each their own way without ORDER BY, and sort text
    // by their own collations: the order is the program's.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        const int byText = a.first.compare(b.first, Qt::CaseInsensitive);
        if (byText != 0)
            return byText < 0;
        // Among equal texts, id 9 comes before 10. If either id is no integer, the two keep the
        // order in which they were read, which is why the sort must be stable.
        const std::optional<qlonglong> x = integerId(a.second);
        const std::optional<qlonglong> y = integerId(b.second);
        return x && y && *x < *y;
    });
}

void ModelFieldWidget::applyChoices()
{
    // A failed read is no empty list: the entries offered so far stay.
    combo->setToolTip(readFailure.isEmpty() ? QString()
                                            : tr("Les choix n'ont pas pu être relus : %1").arg(readFailure));
    if (!readFailure.isEmpty())
        return;
    const QList<QPair<QString, QVariant>> rows = readRows;
    // Taken before the entries go, since removing them moves the current index.
    const QVariant current = combo->currentIndex() > 0 ? combo->currentData() : QVariant();
    while (combo->count() > 1)
        combo->removeItem(combo->count() - 1);
    for (const auto &row : rows)
        combo->addItem(row.first, row.second);
    // Finds the id at its new index, or adds an unknown entry if its row is gone. Text typed but
    // not yet taken is replaced.
    select(current);
}

void ModelFieldWidget::setValue(const QVariant &value)
{
    select(value);
}

QVariant ModelFieldWidget::value()
{
    // Typed text counts even before editingFinished has moved the index. Text that matches nothing
    // falls back to the current entry, and inputError() is what reports it.
    int index = typedIndex();
    if (index < 0)
        index = combo->currentIndex();
    const QVariant id = index >= 0 ? combo->itemData(index) : QVariant();
    // Entry 0 carries no data, so it comes out as the null id.
    return id.isValid() ? id : noId();
}

QString ModelFieldWidget::inputError()
{
    const bool matches = typedIndex() >= 0;
    markInput(!matches);
    if (matches)
        return QString();
    return tr("« %1 » ne correspond à aucun choix").arg(combo->currentText().trimmed());
}

void ModelFieldWidget::takeTypedText()
{
    const int index = typedIndex();
    if (index >= 0) {
        combo->setCurrentIndex(index);
        // Restores the entry's own spelling: "martel claire" becomes "Martel Claire", even if the
        // index was already right.
        combo->setEditText(combo->itemText(index));
    }
    markInput(index < 0);
}

int ModelFieldWidget::typedIndex() const
{
    const QString text = combo->currentText();
    // The current entry first: names need not be unique.
    const int current = combo->currentIndex();
    // With "Durand" at both 3 and 4, and 4 current, a search from the top would return 3 and so
    // change the id.
    if (current >= 0 && sameText(combo->itemText(current), text))
        return current;
    if (text.trimmed().isEmpty())
        return 0;
    for (int i = 1; i < combo->count(); ++i) {
        if (sameText(combo->itemText(i), text))
            return i;
    }
    return -1;
}

void ModelFieldWidget::select(const QVariant &id)
{
    // Only the current id may lack a row.
    for (int i = combo->count() - 1; i > 0; --i) {
        // The loop runs backwards because removeItem() shifts the entries behind the removed one.
        if (combo->itemData(i, UnknownRole).toBool())
            combo->removeItem(i);
    }
    int index = 0;
    if (!id.isNull()) {
        index = -1;
        for (int i = 1; i < combo->count() && index < 0; ++i) {
            if (sameId(combo->itemData(i), id))
                index = i;
        }
        if (index < 0) {
            // Id 13 without a row becomes "#13 (inconnu)", and value() still returns 13 instead of
            // losing it.
            combo->addItem(tr("#%1 (inconnu)").arg(id.toString()), canonicalId(id));
            index = combo->count() - 1;
            combo->setItemData(index, true, UnknownRole);
        }
    }
    combo->setCurrentIndex(index);
    // Setting the same index again leaves typed text in place.
    combo->setEditText(combo->itemText(index));
    markInput(false);
}

void ModelFieldWidget::markInput(bool invalid)
{
    // Skips the restyling when nothing changes; a property not set yet reads as false.
    if (combo->property("invalidInput").toBool() == invalid)
        return;
    combo->setProperty("invalidInput", invalid);
    // Property selectors are only looked at when the widget is polished.
    combo->style()->unpolish(combo);
    combo->style()->polish(combo);
    combo->update();
}
