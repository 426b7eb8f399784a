#ifndef RECORDMARKS_H
#define RECORDMARKS_H

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

// Values by record id, joined as the database compares ids: as text. Ids
// in canonical integer form take an integer key, which is much cheaper to
// hash; two ids match through it exactly when their texts are equal.
template <typename T> class IdMap
{
public:
    // The id in its canonical decimal form ("42", "-7"; not "042", "+4",
    // " 4"), which is the form an integer id column gives as text.
    static bool canonicalInteger(QStringView text, qint64 *number);
    static bool isIntegerType(const QVariant &value);

    void reserve(qsizetype size) { numbers.reserve(size); }
    void insert(const QString &id, T value)
    {
        qint64 number = 0;
        if (canonicalInteger(id, &number))
            numbers.insert(number, value);
        else
            texts.insert(id, value);
    }
    T value(const QVariant &id, T fallback) const
    {
        if (isIntegerType(id))
            return numbers.value(id.toLongLong(), fallback);
        const QString text = id.toString();
        qint64 number = 0;
        if (canonicalInteger(text, &number))
            return numbers.value(number, fallback);
        return texts.value(text, fallback);
    }
    bool contains(const QVariant &id) const
    {
        if (isIntegerType(id))
            return numbers.contains(id.toLongLong());
        const QString text = id.toString();
        qint64 number = 0;
        if (canonicalInteger(text, &number))
            return numbers.contains(number);
        return texts.contains(text);
    }
    bool isEmpty() const { return numbers.isEmpty() && texts.isEmpty(); }
    qsizetype size() const { return numbers.size() + texts.size(); }

private:
    QHash<qint64, T> numbers;
    QHash<QString, T> texts;
};

template <typename T> bool IdMap<T>::canonicalInteger(QStringView text, qint64 *number)
{
    const qsizetype sign = text.startsWith(u'-') ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    if (digits < 1 || digits > 18 || (text.at(sign) == u'0' && (digits > 1 || sign)))
        return false;
    qint64 value = 0;
    for (qsizetype i = sign; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
    }
    *number = sign ? -value : value;
    return true;
}

template <typename T> bool IdMap<T>::isIntegerType(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return !value.isNull();
    default:
        return false;
    }
}

// The current user's tags and the completion of the records of one table,
// each read with one statement whatever the number of records: for the
// whole table, or for a few records named by id.
class RecordMarks
{
public:
    // Binds the table name and the user id, in this order.
    static QString tagStatement();
    // Binds the table name.
    static QString completionStatement();
    static double completion(qlonglong sum, qlonglong count);
    // Binds the table name.
    static QString questionStatement();

    // only: the ids of the records to read, in decimal; empty reads all.
    bool readTags(QSqlDatabase db, const QString &table, int userId, const QStringList &only, QSqlError *error);
    bool readCompletions(QSqlDatabase db, const QString &table, const QStringList &only, QSqlError *error);
    // The records' questions not closed. A database from before questions
    // has none to count: then true, and *absent set when given, so that
    // the next reads need not ask again.
    bool readQuestions(QSqlDatabase db, const QString &table, const QStringList &only, QSqlError *error,
                       bool *absent = nullptr);

    // Room for as many records, before a read of the whole table.
    void reserve(qsizetype records) { completions.reserve(records); }
    qsizetype completionCount() const { return completions.size(); }

    bool tagged(const QVariant &id) const { return tags.value(id, false); }
    // A record without a stored state counts as complete.
    double completionOf(const QVariant &id) const { return completions.value(id, 1.0); }
    int openQuestionsOf(const QVariant &id) const { return questions.value(id, 0); }
    const IdMap<int> &openQuestions() const { return questions; }

private:
    IdMap<bool> tags;
    IdMap<double> completions;
    IdMap<int> questions;
};

#endif // RECORDMARKS_H
