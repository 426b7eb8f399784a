#ifndef TRANSLATIONS_H
#define TRANSLATIONS_H

#include <QLocale>
#include <QString>

class QCoreApplication;

// The program's texts in the user's language: French under a French
// locale, English under any other. Qt's own texts (standard buttons,
// dialogs) follow the same choice.
class Translations
{
public:
    // Replaces the catalogues installed before; returns the language chosen
    // ("fr" or "en").
    static QString install(QCoreApplication *app, const QLocale &locale = QLocale());

    // The language the program speaks under a locale.
    static QString languageFor(const QLocale &locale);
};

#endif // TRANSLATIONS_H
