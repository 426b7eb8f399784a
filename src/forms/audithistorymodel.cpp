#include "audithistorymodel.h"

#include "session/windowwork.h"
#include "store/sqlstatement.h"
#include "store/valuetext.h"
#include "study/audittrail.h"
#include "study/fieldstates.h"
#include "study/trailvalues.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QWidget>

AuditHistoryModel::AuditHistoryModel(QObject *parent) : QAbstractTableModel(parent)
{ }

bool AuditHistoryModel::load(const QString &table, int recordId)
{
    Load load;
    bool ok = false;
    // Read off the window's thread; the rows change once, when read.
    auto *owner = qobject_cast<QWidget *>(QObject::parent());
    WindowWork::run(owner ? owner->window() : nullptr, tr("Lecture de l'historique"),
                    [&] { ok = read(table, recordId, &load); });
    beginResetModel();
    m_rows = load.rows;
    m_error = load.error;
    m_namesError = load.namesError;
    m_recordName = load.recordName;
    if (m_recordName.isEmpty() && recordId >= 0)
        m_recordName = QCoreApplication::translate("RecordNames", "n° %1").arg(recordId);
    endResetModel();
    return ok;
}

bool AuditHistoryModel::read(const QString &table, int recordId, Load *load) const
{
    QSqlQuery query;
    query.setForwardOnly(true);
    QString statement = QString("SELECT changed_at, user_login, user_id, record_id, action, field_name, "
                                "old_value, new_value, old_state, new_state FROM %1 WHERE table_name=?")
                            .arg(AuditTrail::tableName);
    if (recordId >= 0)
        statement += " AND record_id=?";
    QVariantList values{table};
    if (recordId >= 0)
        values << QString::number(recordId);
    if (!SqlStatement::exec(query, statement + " ORDER BY id", values)) {
        load->error = tr("L'historique n'a pas pu être lu : %1").arg(query.lastError().text());
        return false;
    }
    QList<Row> rows;
    while (query.next()) {
        Row row;
        row.when = ValueText::utcTime(query.value(0));
        row.who = query.value(1).toString();
        if (row.who.isEmpty() && !query.value(2).isNull())
            row.who = tr("utilisateur %1").arg(query.value(2).toInt());
        row.record = query.value(3).toString();
        row.action = query.value(4).toString();
        row.field = query.value(5).toString();
        row.oldValue = query.value(6);
        row.newValue = query.value(7);
        row.oldState = query.value(8);
        row.newState = query.value(9);
        rows.append(row);
    }
    if (query.lastError().isValid()) {
        load->error = tr("L'historique n'a pas pu être lu : %1").arg(query.lastError().text());
        return false;
    }
    query.finish();

    // The names as they are now, read with the rows.
    QList<TrailValues::Meaning> meanings;
    TrailValues::Links links;
    for (const Row &row : std::as_const(rows)) {
        const TrailValues::Meaning meaning = TrailValues::of(table, row.action, row.field);
        TrailValues::addLink(meaning, row.oldValue, &links);
        TrailValues::addLink(meaning, row.newValue, &links);
        meanings << meaning;
    }
    if (recordId >= 0)
        links[table].insert(recordId);
    TrailValues::Names names;
    QSqlError failure;
    const bool named = TrailValues::readNames(links, &names, &failure);
    if (!named)
        load->namesError = tr("Les noms des fiches liées n'ont pas pu être lus : %1").arg(failure.text().trimmed());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        Row &row = rows[i];
        row.oldShown = TrailValues::shown(meanings.at(i), row.oldValue, named ? &names : nullptr);
        row.newShown = TrailValues::shown(meanings.at(i), row.newValue, named ? &names : nullptr);
    }
    load->rows = rows;
    if (recordId >= 0)
        load->recordName = names.value(table).value(recordId);
    return true;
}

int AuditHistoryModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent must give 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AuditHistoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString AuditHistoryModel::actionText(const QString &key)
{
    AuditTrail::Action action;
    if (!AuditTrail::actionFromKey(key, &action))
        return key;
    switch (action) {
    case AuditTrail::Action::Insert:
        return tr("création");
    case AuditTrail::Action::Update:
        return tr("modification");
    case AuditTrail::Action::State:
        return tr("état");
    case AuditTrail::Action::Delete:
        return tr("suppression");
    case AuditTrail::Action::Tag:
        return tr("suivi ajouté");
    case AuditTrail::Action::Untag:
        return tr("suivi retiré");
    case AuditTrail::Action::Question:
        return tr("question posée");
    case AuditTrail::Action::Answer:
        return tr("réponse");
    case AuditTrail::Action::Close:
        return tr("question fermée");
    case AuditTrail::Action::Reopen:
        return tr("question rouverte");
    case AuditTrail::Action::Verify:
        return tr("vérifiée");
    case AuditTrail::Action::Unverify:
        return tr("vérification retirée");
    case AuditTrail::Action::Lock:
        return tr("verrouillée");
    case AuditTrail::Action::Unlock:
        return tr("déverrouillée");
    }
    return key;
}

QString AuditHistoryModel::stateText(const QVariant &state)
{
    if (state.isNull() || !state.isValid())
        return QString();
    // A number this program does not know reads as "to do", as in the form.
    return FieldStates::text(FieldStates::known(state));
}

QVariant AuditHistoryModel::valueTip(const QVariant &stored, const QVariant &shown) const
{
    // The trail is evidence: what it holds stays in reach.
    if (stored.isNull() || (shown.metaType().id() == QMetaType::QString && shown.toString() == stored.toString()))
        return QVariant();
    return tr("valeur enregistrée : %1").arg(stored.toString());
}

QVariant AuditHistoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    const Row &row = m_rows.at(index.row());
    switch (index.column()) {
    case When: {
        // Local time carrying its offset, which the export then writes.
        const QDateTime local = row.when.toLocalTime();
        return local.toOffsetFromUtc(local.offsetFromUtc());
    }
    case Who:
        return row.who;
    case Record:
        return row.record;
    case Action:
        return actionText(row.action);
    case Field:
        return m_labels.value(row.field, row.field);
    case OldValue:
        return role == Qt::ToolTipRole ? valueTip(row.oldValue, row.oldShown) : row.oldShown;
    case NewValue:
        return role == Qt::ToolTipRole ? valueTip(row.newValue, row.newShown) : row.newShown;
    case OldState:
        return stateText(row.oldState);
    case NewState:
        return stateText(row.newState);
    case OldStored:
        return row.oldValue;
    case NewStored:
        return row.newValue;
    default:
        return QVariant();
    }
}

QVariant AuditHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case When:
        return tr("date");
    case Who:
        return tr("utilisateur");
    case Record:
        return tr("n°");
    case Action:
        return tr("action");
    case Field:
        return tr("champ");
    case OldValue:
        return tr("ancienne valeur");
    case NewValue:
        return tr("nouvelle valeur");
    case OldState:
        return tr("ancien état");
    case NewState:
        return tr("nouvel état");
    case OldStored:
        return tr("ancienne valeur enregistrée");
    case NewStored:
        return tr("nouvelle valeur enregistrée");
    default:
        return QVariant();
    }
}
