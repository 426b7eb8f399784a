#ifndef RECRUITMENTFIXTURE_H
#define RECRUITMENTFIXTURE_H

#include <QList>

// A protocol of three centres with known answers, seen on 1 July 2026: one
// that reached its target of six in May, before its planned end; one opened
// in March that included one patient; one not opened. A second protocol has
// no target and no start of its own.
inline const QList<const char *> &recruitmentFixture()
{
    static const QList<const char *> statements = {
        "INSERT INTO statuts_patient (id, nom, arret) VALUES (1, 'Inclus', 0), (2, 'Sorti prématurément', 1), "
        "(3, 'Pré-inclusion', NULL)",
        "INSERT INTO protocoles (id, nom, nb_patient_cible, date_debut_inclusion, duree_inclusion) VALUES "
        "(1, 'ORVELIA', 12, '2026-01-01', 6), (2, 'SANS CIBLE', NULL, NULL, NULL)",
        "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU de Valbreuse')",
        "INSERT INTO centres (id, numero, protocole_id, etablissement_id, date_ouverture, nb_patient_prevu) VALUES "
        "(1, 'C-01', 1, 1, '2026-01-01', 6), (2, 'C-02', 1, 1, '2026-03-01', 6), (3, 'C-03', 1, 1, NULL, 4), "
        "(4, 'C-04', 2, 1, '2026-02-01', NULL)",
        "INSERT INTO patients (id, centre_id, numero, status, date_inclusion) VALUES "
        "(1, 1, 'P-1', 1, '2026-01-10'), (2, 1, 'P-2', 1, '2026-01-20'), (3, 1, 'P-3', 2, '2026-02-05'), "
        "(4, 1, 'P-4', 1, '2026-03-15'), (5, 1, 'P-5', 1, '2026-04-01'), (6, 1, 'P-6', 1, '2026-05-02'), "
        "(7, 2, 'P-7', 1, '2026-04-10'), (8, 2, 'P-8', 3, NULL), (9, 4, 'P-9', 1, '2026-03-03')"};
    return statements;
}

#endif // RECRUITMENTFIXTURE_H
