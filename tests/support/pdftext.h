#ifndef PDFTEXT_H
#define PDFTEXT_H

#include <QProcess>
#include <QString>
#include <QStringList>

// The text of a PDF as poppler's pdftotext reads it back, a reader that
// shares nothing with the program's writer: one entry a page, the lines as
// laid out on it.
inline bool readPdfText(const QString &path, QStringList *pages, QString *error)
{
    QProcess reader;
    reader.start("pdftotext", {"-layout", "-enc", "UTF-8", path, "-"});
    if (!reader.waitForFinished(30000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        *error = "pdftotext (poppler-utils, scripts/install-deps.sh test) could not read " + path + ": "
            + reader.errorString() + ' ' + QString::fromUtf8(reader.readAllStandardError());
        return false;
    }
    *pages = QString::fromUtf8(reader.readAllStandardOutput()).split('\f');
    // The last page ends with a form feed too.
    if (!pages->isEmpty() && pages->last().trimmed().isEmpty())
        pages->removeLast();
    return true;
}

#endif // PDFTEXT_H
