#include "sqlstatement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

QString SqlStatement::literal(const QSqlDriver *driver, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("NULL");
    // Integers as every driver writes them, without a field made for each.
    switch (value.metaType().id()) {
    case QMetaType::Int:
        return QString::number(value.toInt());
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    default:
        break;
    }
    QSqlField field(QString(), value.metaType());
    field.setValue(value);
    return driver->formatValue(field);
}

QString SqlStatement::inlined(const QSqlDriver *driver, const QString &text, const QVariantList &values)
{
    if (values.isEmpty())
        return text;
    QString out;
    out.reserve(text.size() + values.size() * 8);
    const QStringView view(text);
    qsizetype next = 0;
    qsizetype copied = 0; // text up to here is in out
    QChar quote;
    for (qsizetype i = 0; i < view.size() && next < values.size(); ++i) {
        const QChar c = view.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'?') {
            out += view.mid(copied, i - copied);
            out += literal(driver, values.at(next++));
            copied = i + 1;
        }
    }
    out += view.mid(copied);
    return out;
}

bool SqlStatement::exec(QSqlQuery &query, const QString &text, const QVariantList &values)
{
    if (values.isEmpty())
        return query.exec(text);
    const QSqlDriver *driver = query.driver();
    const QSqlDriver::DbmsType type = driver ? driver->dbmsType() : QSqlDriver::UnknownDbms;
    if (type == QSqlDriver::PostgreSQL || type == QSqlDriver::MySqlServer)
        return query.exec(inlined(driver, text, values));
    // A failed prepare must not reach exec(): the error is the prepare's.
    if (!query.prepare(text))
        return false;
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    return query.exec();
}

bool SqlStatement::execAll(QSqlQuery &query, const Statements &statements, QSqlError *error)
{
    const QSqlDriver *driver = query.driver();
    const QSqlDriver::DbmsType type = driver ? driver->dbmsType() : QSqlDriver::UnknownDbms;
    if (type != QSqlDriver::PostgreSQL && type != QSqlDriver::MySqlServer) {
        for (const auto &[text, values] : statements) {
            if (!exec(query, text, values)) {
                *error = query.lastError();
                return false;
            }
        }
        return true;
    }
    QStringList texts;
    for (const auto &[text, values] : statements)
        texts << inlined(driver, text, values);
    if (!query.exec(texts.join("; "))) {
        *error = query.lastError();
        return false;
    }
    for (qsizetype i = 1; i < statements.size(); ++i) {
        if (query.nextResult())
            continue;
        // Every statement sent has a result, refused or not.
        *error = query.lastError().isValid()
                     ? query.lastError()
                     : QSqlError(QString("statement %1 of %2 sent together gave no result").arg(i + 1).arg(statements.size()),
                                 QString(), QSqlError::StatementError);
        return false;
    }
    return true;
}
