#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace nuvrela {

class MessageBar;
class TabListNotifier;

// What the shell keeps of the pages it shows: a history visit for every
// finished load, and the bookmark of the active tab's page, shown as the
// star. Lives with the shell screen; its database answers are dropped once
// it is gone.
class PageRecords : public QObject
{
    Q_OBJECT

public:
    // Follows the active tab of `tabs` (which may be absent: then nothing is
    // ever bookmarked) and tells of bookmark changes on `messages`.
    PageRecords(TabListNotifier *tabs, MessageBar *messages, QObject *parent = nullptr);

    // Records a finished load of `url`, titled `title` (the address when the
    // page has none). Does not block the caller: a failure loses only this
    // visit.
    void saveHistory(const QString &title, const QString &url);
    // Bookmarks the active tab's page, or removes its bookmark.
    void toggleBookmark();
    // Whether the active tab's page is bookmarked.
    bool isBookmarked() const { return m_isBookmarked; }

Q_SIGNALS:
    void bookmarkedChanged();

private:
    // Looks the active tab's address up when the active tab or its address
    // changed, so the star always shows the page on screen.
    void refreshStar();
    void setBookmarked(bool value);
    void showMessage(const QString &text);

    QPointer<TabListNotifier> m_tabs;
    QPointer<MessageBar> m_messages;
    bool m_isBookmarked = false;
    // What the star was last looked up for, and a counter that drops
    // answers which arrive after a newer lookup started.
    QString m_starTabId;
    QString m_starUrl;
    quint64 m_starLookup = 0;
};

} // namespace nuvrela
