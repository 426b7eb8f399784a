#ifndef PDFREPORT_H
#define PDFREPORT_H

#include "reportchart.h"
#include "reporttable.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <variant>

// A report laid out from what it is given, never from a screen: a title
// and the date of its data, then paragraphs, charts and tables in order,
// on as many A4 pages as they take (a table's header repeated on each, the
// pages numbered). The same content gives the same file, whatever the
// window it was asked from.
class PdfReport
{
    Q_DECLARE_TR_FUNCTIONS(PdfReport)
public:
    explicit PdfReport(const QString &title);

    // Beside the title on every page: what the figures are as of.
    void setNote(const QString &note) { m_note = note; }
    void setLandscape(bool landscape) { m_landscape = landscape; }
    void addParagraph(const QString &text) { m_blocks.append(text); }
    void addChart(const ReportChart &chart) { m_blocks.append(chart); }
    void addTable(const ReportTable &table) { m_blocks.append(table); }

    // Written beside fileName and put in its place once whole: false, with
    // why, when it could not be, and whatever had that name is left as it
    // was.
    bool write(const QString &fileName, QString *error);
    // The pages of the last write.
    int pageCount() const { return m_pages; }

private:
    QString m_title;
    QString m_note;
    bool m_landscape = true;
    QList<std::variant<QString, ReportChart, ReportTable>> m_blocks;
    int m_pages = 0;
};

#endif // PDFREPORT_H
