#include "sqlstatement.h"

#include "sqlsession.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <dlfcn.h>

namespace {

// An escape string reads the same whatever standard_conforming_strings
// says, at connect time or changed by a reload since: the driver's own
// escaping follows what it read once, at connect time. A NUL, which no
// PostgreSQL text can hold and which would end the statement's text on
// the wire, goes as an escape the server refuses.
QString postgresText(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    out += QLatin1String("E'");
    for (const QChar c : text) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\'')
            out += QLatin1String("''");
        else if (c.unicode() == 0)
            out += QLatin1String("\\000");
        else
            out += c;
    }
    out += u'\'';
    return out;
}

// The MariaDB client library's escaping follows the connection's
// character set and the session's NO_BACKSLASH_ESCAPES as the server last
// reported it; Qt's driver doubles backslashes whatever the mode. Empty
// when the library is not there to ask.
QString mariaDbText(const QSqlDriver *driver, const QString &text, bool *done)
{
    *done = false;
    using Escape = unsigned long (*)(void *, char *, const char *, unsigned long);
    static const Escape escape = [] {
        void *library = dlopen("libmariadb.so.3", RTLD_LAZY | RTLD_NOLOAD);
        return library ? reinterpret_cast<Escape>(dlsym(library, "mysql_real_escape_string")) : nullptr;
    }();
    const QVariant handle = driver->handle();
    if (!escape || !handle.isValid()
        || (qstrcmp(handle.typeName(), "MYSQL*") != 0 && qstrcmp(handle.typeName(), "st_mysql*") != 0))
        return QString();
    void *const connection = *static_cast<void *const *>(handle.constData());
    if (!connection)
        return QString();
    const QByteArray from = text.toUtf8();
    QByteArray to(from.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long length =
        escape(connection, to.data(), from.constData(), static_cast<unsigned long>(from.size()));
    if (length == static_cast<unsigned long>(-1))
        return QString();
    *done = true;
    return u'\'' + QString::fromUtf8(to.constData(), qsizetype(length)) + u'\'';
}

// The bytes a text takes in UTF-8, as the driver sends it.
qint64 utf8Size(QStringView text)
{
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // A surrogate is half of a character of four bytes.
        bytes += unit < 0x80 ? 1 : unit < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    }
    return bytes;
}

// MariaDB's code for a statement past max_allowed_packet.
constexpr int packetTooLarge = 1153;

// Whether the server takes no statement this long (MariaDB's
// max_allowed_packet): sent, it would drop the connection unread, and the
// user would read "connection lost". The reason then, with no quote in it.
bool overPacketLimit(const QSqlDriver *driver, const QString &text, QString *why)
{
    const qint64 limit = SqlSession::packetLimit(driver);
    // Three bytes a unit at most: most statements are known short at once.
    if (limit <= 0 || text.size() * 3LL < limit)
        return false;
    // With the byte of the command.
    const qint64 bytes = utf8Size(text) + 1;
    if (bytes <= limit)
        return false;
    *why = QString("statement of %1 bytes over the server max_allowed_packet of %2 bytes").arg(bytes).arg(limit);
    return true;
}

} // namespace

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
    case QMetaType::QString:
        if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL)
            return postgresText(value.toString());
        if (driver && driver->dbmsType() == QSqlDriver::MySqlServer) {
            bool done = false;
            const QString text = mariaDbText(driver, value.toString(), &done);
            if (done)
                return text;
        }
        break;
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
    if (type == QSqlDriver::PostgreSQL)
        return query.exec(inlined(driver, text, values));
    if (type == QSqlDriver::MySqlServer) {
        const QString statement = inlined(driver, text, values);
        QString why;
        // The server refuses it in words that say why, as the statement's
        // own error.
        if (overPacketLimit(driver, statement, &why))
            return query.exec(QString("SIGNAL SQLSTATE 'HY000' SET MYSQL_ERRNO = %1, MESSAGE_TEXT = '%2'")
                                  .arg(packetTooLarge)
                                  .arg(why));
        return query.exec(statement);
    }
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
    const QString together = texts.join("; ");
    QString why;
    if (type == QSqlDriver::MySqlServer && overPacketLimit(driver, together, &why)) {
        *error = QSqlError(QStringLiteral("Unable to execute query"), why, QSqlError::StatementError,
                           QString::number(packetTooLarge));
        return false;
    }
    if (!query.exec(together)) {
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
