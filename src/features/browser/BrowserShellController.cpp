#include "BrowserShellController.h"

#include "AppConfig.h"
#include "AuthNotifier.h"
#include "AuthProviders.h"
#include "LocalDatabase.h"
#include "MessageBar.h"
#include "TabListNotifier.h"
#include "WebViewController.h"

#include <QDateTime>
#include <QQmlExtensionPlugin>
#include <QUuid>

// The shell's screen shows the library panels.
Q_IMPORT_QML_PLUGIN(Nuvrela_PanelsPlugin)

namespace nuvrela {

BrowserShellController::BrowserShellController(QObject *parent)
    : QObject(parent)
{
    if (TabListNotifier *list = tabs()) {
        connect(list, &TabListNotifier::published, this, &BrowserShellController::refreshBookmarkStar);
        refreshBookmarkStar();
    }
}

std::optional<QString> BrowserShellController::targetFor(const QString &text, const QString &searchHost)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://"))
        || trimmed == TabItem::blankUrl)
        return trimmed;
    if (!trimmed.contains(QLatin1Char('.')) || trimmed.contains(QLatin1Char(' '))) {
        // Leaves only letters, digits and - _ . ! ~ * ' ( ) unescaped, like
        // encodeURIComponent.
        const QByteArray encoded = QUrl::toPercentEncoding(trimmed, QByteArrayLiteral("!*'()"));
        return QStringLiteral("https://") + searchHost + QStringLiteral("/search?q=") + QString::fromLatin1(encoded);
    }
    return QStringLiteral("https://") + trimmed;
}

void BrowserShellController::navigateToUrl(const QString &text)
{
    const AppConfig *config = AppConfig::instance();
    const QString host = config ? config->searchHost() : QStringLiteral("www.google.com");
    const std::optional<QString> target = targetFor(text, host);
    if (!target)
        return;
    TabListNotifier *list = tabs();
    const TabItem active = list ? list->activeTab() : TabItem();
    if (!active.isValid())
        return;
    if (active.hasLiveWebView() && *target != TabItem::blankUrl) {
        // The view's own load events update the tab.
        active.controller()->load(QUrl(*target));
        return;
    }
    const bool blank = *target == TabItem::blankUrl;
    list->updateTab(active.id(), {.url = *target, .title = blank ? TabItem::newTabTitle : *target});
}

void BrowserShellController::openAiWithPrompt(const QString &prompt)
{
    m_pendingAiPrompt = prompt;
    m_showAiDrawer = true;
    Q_EMIT stateChanged();
}

void BrowserShellController::goBack()
{
    if (WebViewController *view = liveController())
        view->goBack();
}

void BrowserShellController::goForward()
{
    if (WebViewController *view = liveController())
        view->goForward();
}

void BrowserShellController::reloadOrStop()
{
    WebViewController *view = liveController();
    if (!view)
        return;
    if (tabs()->activeTab().isLoading())
        view->stop();
    else
        view->reload();
}

void BrowserShellController::logout()
{
    Q_EMIT logoutRequested();
    // The sign-in gate reacts to the new authentication state; the result
    // (a failed sign-out still signs out locally) is not waited for here.
    authNotifierProvider()->logout();
}

void BrowserShellController::openInNewTab(const QUrl &url)
{
    TabListNotifier *list = tabs();
    if (!list || url.isEmpty())
        return;
    list->addTab();
    const QString address = url.toString();
    list->updateTab(list->activeTabId(), {.url = address, .title = address});
}

void BrowserShellController::webViewCreated(const QString &tabId, WebViewController *controller)
{
    if (TabListNotifier *list = tabs(); list && controller)
        list->updateTab(tabId, {.controller = controller});
}

void BrowserShellController::loadStarted(const QString &tabId, const QUrl &url)
{
    if (url.isEmpty())
        return;
    if (TabListNotifier *list = tabs())
        list->updateTab(tabId, {.url = url.toString(), .isLoading = true});
}

void BrowserShellController::loadStopped(const QString &tabId, const QUrl &url, WebViewController *controller)
{
    TabListNotifier *list = tabs();
    if (url.isEmpty() || !list || !controller)
        return;
    const QString address = url.toString();
    const QString pageTitle = controller->title();
    const QString title = pageTitle.isEmpty() ? address : pageTitle;
    list->updateTab(tabId, {.url = address,
                            .title = title,
                            .isLoading = false,
                            .canGoBack = controller->canGoBack(),
                            .canGoForward = controller->canGoForward()});
    saveHistory(title, address);
}

QUrl BrowserShellController::webPageComponentUrl() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Nuvrela/Browser/web/WebPage.qml"));
}

void BrowserShellController::saveHistory(const QString &title, const QString &url)
{
    if (url.isEmpty() || url == TabItem::blankUrl || !LocalDatabase::isInitialized())
        return;
    HistoryItem item;
    item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.title = title.isEmpty() ? url : title;
    item.url = url;
    item.visitTime = QDateTime::currentDateTime();
    const QUrl parsed(url, QUrl::TolerantMode);
    item.domain = parsed.isValid() ? parsed.host() : QString();
    item.visitCount = 1;
    item.isSynced = false;
    // Not waited for; a failure loses only this visit.
    LocalDatabase::db().putHistoryItem(std::move(item));
}

void BrowserShellController::toggleBookmark()
{
    const TabListNotifier *list = tabs();
    const TabItem active = list ? list->activeTab() : TabItem();
    if (!active.isValid() || active.isBlank() || !LocalDatabase::isInitialized())
        return;
    const QString url = active.url();
    const QString title = active.title();
    Database &db = LocalDatabase::db();
    // A result that lands after this shell is gone is dropped by the context.
    db.findBookmarkByUrl(url).then(this, [this, &db, url, title](const std::optional<Bookmark> &found) {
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
                if (tabs()->activeTab().url() == url)
                    setBookmarked(true);
                showMessage(QStringLiteral("Bookmark added"));
            });
        } else {
            db.deleteBookmark(found->id).then(this, [this](bool) {
                // Another bookmark may still hold the address; the star
                // shows what remains.
                m_starUrl.clear();
                refreshBookmarkStar();
                showMessage(QStringLiteral("Bookmark removed"));
            });
        }
    });
}

void BrowserShellController::refreshBookmarkStar()
{
    const TabListNotifier *list = tabs();
    const TabItem active = list ? list->activeTab() : TabItem();
    if (active.id() == m_starTabId && active.url() == m_starUrl)
        return;
    m_starTabId = active.id();
    m_starUrl = active.url();
    const quint64 lookup = ++m_starLookup;
    if (!active.isValid() || active.isBlank() || !LocalDatabase::isInitialized()) {
        setBookmarked(false);
        return;
    }
    LocalDatabase::db().findBookmarkByUrl(active.url()).then(this, [this, lookup](const std::optional<Bookmark> &found) {
        if (lookup == m_starLookup)
            setBookmarked(found.has_value());
    });
}

void BrowserShellController::setBookmarked(bool value)
{
    assign(m_isBookmarked, value);
}

void BrowserShellController::showMessage(const QString &text)
{
    if (MessageBar *bar = MessageBar::instance())
        bar->show(text, 1000);
}

void BrowserShellController::assign(bool &field, bool value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT stateChanged();
}

TabListNotifier *BrowserShellController::tabs() const
{
    return TabListNotifier::instance();
}

WebViewController *BrowserShellController::liveController() const
{
    const TabListNotifier *list = tabs();
    if (!list)
        return nullptr;
    const TabItem active = list->activeTab();
    return active.hasLiveWebView() ? active.controller() : nullptr;
}

} // namespace nuvrela
