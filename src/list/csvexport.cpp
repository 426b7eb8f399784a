#include "csvexport.h"

#include "store/valuetext.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTableView>

CsvExport::CsvExport(QTableView *view) : CsvExport(view->model(), view->horizontalHeader(), view->verticalHeader())
{ }

CsvExport::CsvExport(QAbstractItemModel *model, QHeaderView *columnHeader, QHeaderView *rowHeader)
    : m_model(model), m_columnHeader(columnHeader), m_rowHeader(rowHeader), m_separator(defaultSeparator(QLocale()))
{ }

QChar CsvExport::defaultSeparator(const QLocale &locale)
{
    // Spreadsheet programs commonly expect a semicolon where the comma marks the decimals.
    return locale.decimalPoint() == QLatin1String(",") ? QChar(';') : QChar(',');
}

QString CsvExport::cellText(const QVariant &value)
{
    bool isText = false;
    const QString text = ValueText::csvText(value, &isText);
    return isText ? inertText(text) : text;
}

QString CsvExport::inertText(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Spreadsheets fold the full-width and small forms (＝ ＋ － ＠, ﹦…)
    // to the ASCII ones, as Unicode's compatibility folding does.
    const QString folded = text.left(1).normalized(QString::NormalizationForm_KC);
    const QChar first = folded.isEmpty() ? text.front() : folded.front();
    if (first != u'=' && first != u'+' && first != u'-' && first != u'@' && first != u'\t' && first != u'\r')
        return text;
    // Lists show numbers as text, and a phone-like "-5" typed in a text field
    // is no formula either: a text that reads wholly as a number keeps its
    // sign, so that a spreadsheet still takes it as that number.
    static const QRegularExpression number("^[+-]?[0-9]+([.,][0-9]+)?([eE][+-]?[0-9]+)?$");
    if (number.match(text).hasMatch())
        return text;
    // Anything else starting so a spreadsheet takes for a formula, which can
    // fetch or run something; after an apostrophe it is only text.
    return QLatin1Char('\'') + text;
}

QString CsvExport::quoted(const QString &text, QChar separator)
{
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('\n')))
        return text;
    // Inner quotes are doubled before the outer ones are added: a"b;c becomes "a""b;c".
    QString field = text;
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QList<int> CsvExport::visibleSections(const QHeaderView *header, int count) const
{
    QList<int> sections;
    // Without a header, or with one attached to another model, nothing is known of hidden or moved
    // sections, so all are taken in the model's order.
    if (!header || header->model() != m_model) {
        for (int i = 0; i < count; ++i)
            sections << i;
        return sections;
    }
    for (int visual = 0; visual < header->count(); ++visual) {
        // After a column is dragged, visual place 0 may be logical column 2. The list holds
        // logical indexes, which the model understands, in visual order.
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < count && !header->isSectionHidden(logical))
            sections << logical;
    }
    return sections;
}

bool CsvExport::write(const QString &fileName)
{
    m_error.clear();
    m_rows = 0;
    const QString shownName = QDir::toNativeSeparators(fileName);
    if (!m_model) {
        m_error = QCoreApplication::translate("CsvExport", "Aucune liste à exporter.");
        return false;
    }
    if (m_separator.isNull() || m_separator == QLatin1Char('"') || m_separator == QLatin1Char('\r')
        || m_separator == QLatin1Char('\n')) {
        m_error = QCoreApplication::translate("CsvExport", "« %1 » ne peut pas séparer les champs.").arg(m_separator);
        return false;
    }

    // A model that loads its rows in batches gives them all.
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());

    const QList<int> columns = visibleSections(m_columnHeader, m_model->columnCount());
    const QList<int> rows = visibleSections(m_rowHeader, m_model->rowCount());

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QCoreApplication::translate("CsvExport", "Impossible d'écrire « %1 » : %2")
                      .arg(shownName, file.errorString());
        return false;
    }

    const QString endOfLine = QStringLiteral("\r\n");
    auto writeLine = [&](const QStringList &fields) {
        const QByteArray line = (fields.join(m_separator) + endOfLine).toUtf8();
        return file.write(line) == line.size();
    };

    bool written = file.write("\xEF\xBB\xBF", 3) == 3;
    QStringList fields;
    for (int column : columns)
        fields << quoted(cellText(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole)), m_separator);
    written = written && writeLine(fields);
    for (int i = 0; written && i < rows.size(); ++i) {
        fields.clear();
        for (int column : columns)
            fields << quoted(cellText(m_model->index(rows.at(i), column).data(Qt::DisplayRole)), m_separator);
        written = writeLine(fields);
        if (written)
            ++m_rows;
    }

    if (!written) {
        m_error = QCoreApplication::translate("CsvExport", "Impossible d'écrire « %1 » : %2")
                      .arg(shownName, file.errorString());
        file.cancelWriting();
        m_rows = 0;
        return false;
    }
    if (!file.commit()) {
        m_error = QCoreApplication::translate("CsvExport", "Impossible d'écrire « %1 » : %2")
                      .arg(shownName, file.errorString());
        m_rows = 0;
        return false;
    }
    return true;
}

QString CsvExport::proposedFileName(const QStringList &words)
{
    QStringList parts;
    for (QString word : words) {
        word = word.trimmed();
        for (QChar &c : word) {
            if (c.isSpace() || QStringLiteral("/\\:*?\"<>|").contains(c) || c.unicode() < 32)
                c = u'-';
        }
        if (!word.isEmpty())
            parts << word;
    }
    return (parts.isEmpty() ? QStringLiteral("export") : parts.join(u'-')) + QStringLiteral(".csv");
}
