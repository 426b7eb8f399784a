#include "sharedtexts.h"

namespace {

// Texts of a column looked at before it is judged; more different texts
// than this fraction of them, or than the most kept, turn it off.
const int judgedAfter = 1024;
const int mostKept = 8192;

} // namespace

SharedTexts::SharedTexts(int columns) : m_columns(size_t(qMax(0, columns)))
{ }

QVariant SharedTexts::share(int column, QVariant value)
{
    if (column < 0 || size_t(column) >= m_columns.size())
        return value;
    Column &seen = m_columns[size_t(column)];
    // NULL stays NULL: an equal empty text is not the same value.
    if (seen.off || value.metaType().id() != QMetaType::QString || value.isNull())
        return value;
    const QString *text = static_cast<const QString *>(value.constData());
    const auto found = seen.seen.constFind(*text);
    if (found != seen.seen.constEnd())
        value = QVariant(*found);
    else
        seen.seen.insert(*text);
    ++seen.looked;
    if (seen.seen.size() > mostKept || (seen.looked == judgedAfter && seen.seen.size() > judgedAfter / 2)) {
        seen.off = true;
        seen.seen = QSet<QString>();
    }
    return value;
}
