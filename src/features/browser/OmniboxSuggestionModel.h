#pragma once

#include "HistoryItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The history records the address bar offers as suggestions, in the order
// the query returned them.
class OmniboxSuggestionModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by OmniboxController")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        UrlRole,
    };
    Q_ENUM(Role)

    explicit OmniboxSuggestionModel(QObject *parent = nullptr);

    void setItems(const QList<HistoryItem> &items);
    const QList<HistoryItem> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    // The address of a row, empty for a row that does not exist.
    Q_INVOKABLE QString urlAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<HistoryItem> m_items;
};

} // namespace nuvrela
