/*
 * Chooses French or English from the locale and installs two translators for it, Qt's catalogue
 * and the program's own, as named children of the application.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

const char translatorName[] = "cardineTranslator";

} // namespace

QString Translations::languageFor(const QLocale &locale)
{
    return locale.language() == QLocale::French ? QStringLiteral("fr") : QStringLiteral("en");
}

QString Translations::install(QCoreApplication *app, const QLocale &locale)
{
    // The shared object name singles out the translators of an earlier call; others the
    // application holds stay.
    for (QTranslator *old : app->findChildren<QTranslator *>(translatorName, Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QString language = languageFor(locale);
    const QList<QPair<QString, QString>> catalogues = {
        {QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
        {QStringLiteral("cardine_") + language, QStringLiteral(":/i18n")},
    };
    // Qt asks the translator installed last first, so the program's texts win over Qt's.
    for (const auto &[name, folder] : catalogues) {
        auto *translator = new QTranslator(app);
        translator->setObjectName(translatorName);
        // Qt's catalogue may not be installed: its texts then stay English.
        if (translator->load(name, folder))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    return language;
}
