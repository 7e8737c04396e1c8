/*
 * Records visits and bookmarks in the local database and keeps a bookmark flag in step with the
 * active tab. Each published tab list leads to a lookup of the active address, whose answer sets
 * the flag and signals a change. Database answers arrive later through continuations bound to this
 * object, so they check that the tab or lookup they belong to is still current before setting the
 * flag.
 */
#include "PageRecords.h"

#include "LocalDatabase.h"
#include "MessageBar.h"
#include "TabItem.h"
#include "TabListNotifier.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

namespace nuvrela {

PageRecords::PageRecords(TabListNotifier *tabs, MessageBar *messages, QObject *parent)
    : QObject(parent)
    , m_tabs(tabs)
    , m_messages(messages)
{
    if (m_tabs) {
        connect(m_tabs, &TabListNotifier::published, this, &PageRecords::refreshStar);
        refreshStar();
    }
}

void PageRecords::saveHistory(const QString &title, const QString &url)
{
    if (url.isEmpty() || url == TabItem::blankUrl || !LocalDatabase::isInitialized())
        return;
    HistoryItem item;
    item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.title = title.isEmpty() ? url : title;
    item.url = url;
    item.visitTime = QDateTime::currentDateTime();
    const QUrl parsed(url, QUrl::TolerantMode);
    // An address that does not parse is still saved, with an empty domain.
    item.domain = parsed.isValid() ? parsed.host() : QString();
    item.visitCount = 1;
    item.isSynced = false;
    // Not waited for; a failure loses only this visit.
    LocalDatabase::db().putHistoryItem(std::move(item));
}

void PageRecords::toggleBookmark()
{
    const TabItem active = m_tabs ? m_tabs->activeTab() : TabItem();
    if (!active.isValid() || active.isBlank() || !LocalDatabase::isInitialized())
        return;
    const QString url = active.url();
    const QString title = active.title();
    // The continuation below holds this by reference, so the database must outlive the pending
    // lookup.
    Database &db = LocalDatabase::db();
    // A result that lands after this shell is gone is dropped by the context.
    db.findBookmarkByUrl(url).then(this, [this, &db, url, title](const std::optional<Bookmark> &found) {
        // The database decides between adding and removing, not m_isBookmarked, which may still
        // await its own lookup.
        if (!found) {
            Bookmark bookmark;
            bookmark.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            bookmark.title = title;
            bookmark.url = url;
            bookmark.isFolder = false;
            bookmark.position = 0;
            bookmark.createdAt = QDateTime::currentDateTime();
            bookmark.isSynced = false;
            db.putBookmark(std::move(bookmark)).then(this, [this, url](const Bookmark &) {
                // The user may have switched tabs or navigated during the write; the flag then
                // belongs to another page, but the message is still due.
                if (m_tabs && m_tabs->activeTab().url() == url)
                    setBookmarked(true);
                showMessage(QStringLiteral("Bookmark added"));
            });
        } else {
            db.deleteBookmark(found->id).then(this, [this](bool) {
                // Another bookmark may still hold the address; the star
                // shows what remains.
                m_starUrl.clear();
                refreshStar();
                showMessage(QStringLiteral("Bookmark removed"));
            });
        }
    });
}

void PageRecords::refreshStar()
{
    const TabItem active = m_tabs ? m_tabs->activeTab() : TabItem();
    // A published list that leaves the active tab and its address unchanged costs no query.
    if (active.id() == m_starTabId && active.url() == m_starUrl)
        return;
    m_starTabId = active.id();
    m_starUrl = active.url();
    // Counted up even when no query follows, so a late answer for the former page is dropped:
    // lookup 4 finds m_starLookup at 5 and sets nothing.
    const quint64 lookup = ++m_starLookup;
    if (!active.isValid() || active.isBlank() || !LocalDatabase::isInitialized()) {
        setBookmarked(false);
        return;
    }
    LocalDatabase::db()
        .findBookmarkByUrl(active.url())
        .then(this, [this, lookup](const std::optional<Bookmark> &found) {
            if (lookup == m_starLookup)
                setBookmarked(found.has_value());
        });
}

void PageRecords::setBookmarked(bool value)
{
    if (m_isBookmarked == value)
        return;
    m_isBookmarked = value;
    Q_EMIT bookmarkedChanged();
}

void PageRecords::showMessage(const QString &text)
{
    if (m_messages)
        m_messages->show(text, 1000);
}

} // namespace nuvrela
