#include "OmniboxSuggestionModel.h"

namespace nuvrela {

OmniboxSuggestionModel::OmniboxSuggestionModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void OmniboxSuggestionModel::setItems(const QList<HistoryItem> &items)
{
    if (items == m_items)
        return;
    const int before = count();
    if (items.size() == m_items.size()) {
        // Rows stay in place, so a row under the pointer is not rebuilt
        // between the press and the release of a click.
        m_items = items;
        Q_EMIT dataChanged(index(0), index(count() - 1));
        return;
    }
    // At most six rows: a reset costs less than working out moves.
    beginResetModel();
    m_items = items;
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

QString OmniboxSuggestionModel::urlAt(int row) const
{
    return row >= 0 && row < count() ? m_items.at(row).url : QString();
}

int OmniboxSuggestionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant OmniboxSuggestionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistoryItem &item = m_items.at(index.row());
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return item.title;
    case UrlRole:
        return item.url;
    default:
        return {};
    }
}

QHash<int, QByteArray> OmniboxSuggestionModel::roleNames() const
{
    return {{TitleRole, QByteArrayLiteral("title")}, {UrlRole, QByteArrayLiteral("url")}};
}

} // namespace nuvrela
