#include "thematiquedialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

// Theme names are matched as typed ones may differ: in case only.
QString keyOf(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

QSet<QString> keysOf(const QStringList &names)
{
    QSet<QString> keys;
    for (const QString &name : names)
        keys.insert(keyOf(name));
    return keys;
}

} // namespace

ThematiqueDialog::ThematiqueDialog(const QList<Theme> &themes, const QString &value, QWidget *parent)
    : QDialog(parent), m_tree(new QTreeWidget(this)), m_value(value)
{
    setWindowTitle(tr("Choisir les thématiques"));
    setSizeGripEnabled(true);
    auto *hint = new QLabel(tr("Cochez les thématiques du protocole (%1 coche ou décoche la ligne choisie).")
                                .arg(QKeySequence(Qt::Key_Space).toString(QKeySequence::NativeText)),
                            this);
    hint->setWordWrap(true);

    m_tree->setObjectName("thematiqueTree");
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setHeaderLabels({tr("nom"), tr("cnu")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    const QStringList stored = themesOf(value);
    QSet<QString> known;
    for (const Theme &theme : themes)
        known.insert(keyOf(theme.name));
    // Missing from the table first: they are what needs a look.
    QSet<QString> listed;
    for (const QString &name : stored) {
        if (known.contains(keyOf(name)) || listed.contains(keyOf(name)))
            continue;
        listed.insert(keyOf(name));
        auto *item = new QTreeWidgetItem(m_tree, {name, tr("absente de la table")});
        item->setData(0, Qt::UserRole, name);
        item->setCheckState(0, Qt::Checked);
        item->setToolTip(0,
                         tr("Cette thématique n'est plus dans la table des thématiques : décochez-la pour "
                            "l'enlever du protocole."));
        item->setForeground(1, palette().color(QPalette::Disabled, QPalette::Text));
    }
    const QSet<QString> chosen = keysOf(stored);
    for (const Theme &theme : themes) {
        if (theme.name.trimmed().isEmpty() || listed.contains(keyOf(theme.name)))
            continue;
        listed.insert(keyOf(theme.name));
        auto *item = new QTreeWidgetItem(m_tree, {theme.name, theme.cnu});
        item->setData(0, Qt::UserRole, theme.name);
        item->setCheckState(0, chosen.contains(keyOf(theme.name)) ? Qt::Checked : Qt::Unchecked);
    }
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton *cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    ok->setText(tr("OK"));
    ok->setToolTip(
        tr("Garder les thématiques cochées (%1)").arg(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)));
    cancel->setObjectName("cancelButton");
    cancel->setText(tr("Annuler"));
    cancel->setToolTip(tr("Laisser les thématiques telles qu'elles étaient (%1)")
                           .arg(QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    resize(480, 420);
    m_tree->setFocus(Qt::OtherFocusReason);
}

QStringList ThematiqueDialog::themesOf(const QString &value)
{
    QStringList names;
    for (const QString &part : value.split(',')) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString ThematiqueDialog::value() const
{
    QStringList ticked;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_tree->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            ticked << item->data(0, Qt::UserRole).toString();
    }
    const QStringList stored = themesOf(m_value);
    // The same choice leaves the value as it was, spaces and all: nothing to save.
    if (keysOf(ticked) == keysOf(stored))
        return m_value;
    const QSet<QString> tickedKeys = keysOf(ticked);
    QStringList names;
    QSet<QString> kept;
    for (const QString &name : stored) {
        if (tickedKeys.contains(keyOf(name)) && !kept.contains(keyOf(name))) {
            names << name;
            kept.insert(keyOf(name));
        }
    }
    for (const QString &name : std::as_const(ticked)) {
        if (!kept.contains(keyOf(name))) {
            names << name.trimmed();
            kept.insert(keyOf(name));
        }
    }
    return names.join(',');
}
