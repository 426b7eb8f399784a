#ifndef PEOPLEFIXTURE_H
#define PEOPLEFIXTURE_H

#include "browse/annuairetablewidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "list/sqltablemodel.h"
#include "listwait.h"

#include <QTableView>

// The directory as the write tests use it: a form of a person's name and
// town, each with its state, and the list of people with rows to select.

class PersonFields : public FieldListWidget
{
public:
    PersonFields() : FieldListWidget("annuaires")
    {
        addField("nom", "nom", new StringFieldWidget);
        addField("ville", "ville", new StringFieldWidget);
    }
};

class People : public AnnuaireTableWidget
{
public:
    void select(int id)
    {
        waitForLoad(this);
        auto *view = findChild<QTableView *>("tableView");
        view->clearSelection();
        QAbstractItemModel *shown = view->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            if (shown->index(row, 0).data(SqlTableModel::IdRole).toString() == QString::number(id))
                view->selectionModel()->select(shown->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    bool lists(int id)
    {
        waitForLoad(this);
        for (int row = 0; row < tableModel()->rowCount(); ++row) {
            if (tableModel()->index(row, 0).data(SqlTableModel::IdRole).toString() == QString::number(id))
                return true;
        }
        return false;
    }
};

#endif // PEOPLEFIXTURE_H
