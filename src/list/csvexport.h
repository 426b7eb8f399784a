#ifndef CSVEXPORT_H
#define CSVEXPORT_H

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QHeaderView;
class QTableView;

// Writes the rows of a list as the user sees them to a CSV file: the rows of
// the model the view shows (so filtered and sorted), the visible columns in
// their on-screen order, a first line with the header texts.
//
// The file is UTF-8 with a byte-order mark, so that spreadsheet programs read
// the accents, quoted as RFC 4180 says (a field holding the separator, a
// quote, CR or LF is put in quotes, its quotes doubled; lines end with CRLF).
// Dates are ISO text, numbers are written as the model holds them, NULL is
// an empty field, a text that a spreadsheet would run as a formula is made
// plain text. The file is replaced only once everything was written.
class CsvExport
{
public:
    // Rows and columns in the view's order, without its hidden ones.
    explicit CsvExport(QTableView *view);
    // Columns as columnHeader orders and hides them (all, in model order,
    // when null); rows likewise by rowHeader.
    explicit CsvExport(QAbstractItemModel *model, QHeaderView *columnHeader = nullptr,
                       QHeaderView *rowHeader = nullptr);

    // defaultSeparator(QLocale()) unless set.
    QChar separator() const { return m_separator; }
    void setSeparator(QChar separator) { m_separator = separator; }

    // False, with errorString() set, when the file could not be written; an
    // existing file of that name is then left as it was.
    bool write(const QString &fileName);
    QString errorString() const { return m_error; }
    // Data rows of the last write, the header line not counted.
    int rowsWritten() const { return m_rows; }

    // ";" where the decimal point is a comma (a spreadsheet there reads ","
    // as part of a number), "," elsewhere.
    static QChar defaultSeparator(const QLocale &locale);
    // The file an export proposes, from words in the interface's language:
    // characters no file system takes become dashes, ".csv" is added.
    static QString proposedFileName(const QStringList &words);
    // The text of one cell in the file, before quoting.
    static QString cellText(const QVariant &value);
    // A text a spreadsheet would not run as a formula: one starting with =,
    // +, -, @, a tab or CR gets a leading apostrophe.
    static QString inertText(const QString &text);
    // One field, quoted when it has to be.
    static QString quoted(const QString &text, QChar separator);

private:
    QList<int> visibleSections(const QHeaderView *header, int count) const;

    QAbstractItemModel *m_model = nullptr;
    QHeaderView *m_columnHeader = nullptr;
    QHeaderView *m_rowHeader = nullptr;
    QChar m_separator;
    QString m_error;
    int m_rows = 0;
};

#endif // CSVEXPORT_H
