#ifndef PYTHONCSV_H
#define PYTHONCSV_H

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

// Reads a CSV file with Python's csv module, a reader that shares nothing
// with the program's writer. Strict: a badly quoted field fails instead of
// being guessed.
inline bool readCsvWithPython(const QString &path, QChar separator, QList<QStringList> *rows, QString *error)
{
    const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2], strict=True))))\n");
    QProcess python;
    python.start("python3", {"-c", script, path, QString(separator)});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        *error = QString::fromUtf8(python.readAllStandardError());
        return false;
    }
    const QJsonArray lines = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &line : lines) {
        QStringList fields;
        for (const QJsonValue &field : line.toArray())
            fields << field.toString();
        *rows << fields;
    }
    return true;
}

#endif // PYTHONCSV_H
