#include "fieldrules.h"

#include "store/valuetext.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

namespace {

using Kind = FieldRule::Kind;

bool isEmpty(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// As a date field shows it: the locale's short form, the year in full.
QString dateText(const QDate &date)
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains("yyyy"))
        format.replace("yy", "yyyy");
    return QLocale().toString(date, format);
}

} // namespace

const QList<FieldRule> &FieldRules::all()
{
    static const QList<FieldRule> rules = {
        {"protocoles", "nom", Kind::Required, {}},
        {"protocoles", "duree_inclusion", Kind::NotNegative, {}},
        {"protocoles", "duree_suivi", Kind::NotNegative, {}},
        {"protocoles", "duree_total", Kind::NotNegative, {}},
        {"centres", "protocole_id", Kind::Required, {}},
        {"centres", "etablissement_id", Kind::Required, {}},
        {"centres", "nb_patient_prevu", Kind::NotNegative, {}},
        // A centre is selected, then signs, opens and closes.
        {"centres", "date_signature", Kind::NotBefore, "date_selection"},
        {"centres", "date_ouverture", Kind::NotBefore, "date_signature"},
        {"centres", "date_ouverture", Kind::NotBefore, "date_selection"},
        {"centres", "date_reelle_fermeture", Kind::NotBefore, "date_ouverture"},
        {"protocoles", "nb_patient_cible", Kind::NotNegative, {}},
        {"patients", "numero", Kind::Required, {}},
        {"patients", "centre_id", Kind::Required, {}},
        // A patient consents, is included, then ends the study.
        {"patients", "date_inclusion", Kind::NotBefore, "date_consentement"},
        {"patients", "date_fin", Kind::NotBefore, "date_inclusion"},
        {"patients", "date_fin", Kind::NotBefore, "date_consentement"},
        // What has happened to a patient: none of it in the future.
        {"patients", "date_consentement", Kind::NotAfterToday, {}},
        {"patients", "date_inclusion", Kind::NotAfterToday, {}},
        {"patients", "date_fin", Kind::NotAfterToday, {}},
    };
    return rules;
}

QList<FieldRule> FieldRules::of(const QString &table)
{
    QList<FieldRule> rules;
    for (const FieldRule &rule : all()) {
        if (rule.table == table)
            rules << rule;
    }
    return rules;
}

QString FieldRules::unit(const QString &table, const QString &column)
{
    if (table == "protocoles" && column.startsWith("duree_"))
        return QCoreApplication::translate("FieldRules", "mois");
    return QString();
}

QString FieldRules::problem(const FieldRule &rule, const std::function<QVariant(const QString &)> &value,
                            const std::function<QString(const QString &)> &label, const QDate &today)
{
    const QVariant held = value(rule.column);
    switch (rule.kind) {
    case Kind::Required:
        return isEmpty(held) ? QCoreApplication::translate("FieldRules", "à remplir") : QString();
    case Kind::NotNegative: {
        bool number = false;
        const qlonglong n = held.toLongLong(&number);
        return !isEmpty(held) && number && n < 0 ? QCoreApplication::translate("FieldRules", "ne peut pas être négatif")
                                                 : QString();
    }
    case Kind::NotBefore: {
        // Text that is no date is the date field's own concern.
        const QDate date = ValueText::dayOf(held);
        const QDate before = ValueText::dayOf(value(rule.other));
        if (!date.isValid() || !before.isValid() || date >= before)
            return QString();
        return QCoreApplication::translate("FieldRules", "ne peut pas précéder « %1 » (%2)")
            .arg(label(rule.other), dateText(before));
    }
    case Kind::NotAfterToday: {
        const QDate date = ValueText::dayOf(held);
        if (!date.isValid() || date <= today)
            return QString();
        return QCoreApplication::translate("FieldRules", "ne peut pas être après aujourd'hui (%1)")
            .arg(dateText(today));
    }
    }
    return QString();
}
