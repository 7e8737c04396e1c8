#pragma once

#include <QQmlParserStatus>
#include <QSortFilterProxyModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The open tabs that match the tab overview's filter text, in tab-list order.
class TabFilterModel : public QSortFilterProxyModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Taken as typed: not trimmed, so a lone space is a real query.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Made by QML, it filters the tab list handed to its engine unless
    // another source is set.
    explicit TabFilterModel(QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    // Whether a tab with this title and address is shown for the query.
    static bool matches(const QString &query, const QString &title, const QString &url);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    int count() const { return rowCount(); }
    // The id of the tab shown in `row`, empty for a row that is not there.
    Q_INVOKABLE QString idAt(int row) const;

Q_SIGNALS:
    void queryChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_query;
};

} // namespace nuvrela
