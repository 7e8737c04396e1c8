#pragma once

#include "TabListNotifier.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace nuvrela::test {

// Lets view tests give tabs the page state that web views would report.
class TabListEditor : public QObject
{
    Q_OBJECT

public:
    explicit TabListEditor(TabListNotifier *tabs, QObject *parent = nullptr)
        : QObject(parent)
        , m_tabs(tabs)
    {}

    Q_INVOKABLE void setPage(const QString &tabId, const QString &title, const QString &url, bool isLoading);
    // Closes every tab; the list starts over with one new blank tab.
    Q_INVOKABLE void reset();

private:
    QPointer<TabListNotifier> m_tabs;
};

} // namespace nuvrela::test
