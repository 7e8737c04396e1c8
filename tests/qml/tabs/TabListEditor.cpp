/*
 * Drives the tab list through its notifier.
 */
#include "TabListEditor.h"

#include "TabListNotifier.h"

namespace nuvrela::test {

void TabListEditor::setPage(const QString &tabId, const QString &title, const QString &url, bool isLoading)
{
    TabItem::Change change;
    change.title = title;
    change.url = url;
    change.isLoading = isLoading;
    m_tabs->updateTab(tabId, change);
}

void TabListEditor::reset()
{
    TabListNotifier *tabs = m_tabs;
    while (tabs->count() > 1)
        tabs->closeTab(tabs->tabs().last().id());
    // Closing the last tab brings a new blank one, so a loop down to zero would never end.
    tabs->closeTab(tabs->tabs().first().id());
}

} // namespace nuvrela::test
