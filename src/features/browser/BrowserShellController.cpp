/*
 * Turns what the user does in the shell, and what the pages' views report, into changes of the
 * shared tab list. User commands go to the active tab's live view when there is one. The load
 * events that view sends back then write address, title and padlock into the tab. Closing is a
 * conversation: a page is asked, the tab's id waits in `m_closing`, and the page's answer closes
 * the tab or moves a window close on to its next page. Pop-ups refused to a page are kept per tab
 * until they are opened or a new load starts, while the sites allowed to open them are shared by
 * all controllers of the run. The services must be set, by constructor or `classBegin`, before
 * anything else is called.
 */
#include "BrowserShellController.h"

#include "AddressDecision.h"
#include "AppConfig.h"
#include "AuthNotifier.h"
#include "DownloadManager.h"
#include "MessageBar.h"
#include "NewWindowPolicy.h"
#include "PageRecords.h"
#include "QmlSingletons.h"
#include "SessionKeeper.h"
#include "TabListNotifier.h"
#include "WebViewController.h"
#include "WindowController.h"

#include <QQmlExtensionPlugin>
#include <QSet>
#include <QTimer>
#include <algorithm>

// The shell's screen shows the library panels, and blank tabs the dashboard.
Q_IMPORT_QML_PLUGIN(Nuvrela_PanelsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_HomePlugin)

namespace nuvrela {

namespace {
// Sites allowed pop-ups by the user, as scheme, host and port; kept until the
// browser quits, across the shell screens of its run.
QSet<QString> &popupSites()
{
    // Built on first use and not tied to a controller, so a new shell screen finds the sites
    // allowed under an earlier one.
    static QSet<QString> sites;
    return sites;
}
// Lives beside the set for the same reason. QML cannot see a change inside the set, so each change
// to it has to raise this number too.
int popupSitesRevisionCounter = 0;

QString siteOf(const QUrl &page)
{
    // Addresses without a host, such as data: or about: pages, give an empty key. Callers treat
    // that as "no site"; otherwise all such pages would share one permission.
    if (!page.isValid() || page.host().isEmpty())
        return {};
    return page.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString(QUrl::FullyEncoded);
}
} // namespace

BrowserShellController::BrowserShellController(QObject *parent)
    : QObject(parent)
{}

BrowserShellController::BrowserShellController(const Services &services, QObject *parent)
    : QObject(parent)
{
    use(services);
}

// The QML engine calls this before it sets the object's properties, so bindings already find the
// services in place.
void BrowserShellController::classBegin()
{
    // A controller built with its services keeps them; a second `use` would replace them and make
    // a second `PageRecords`.
    if (m_tabs)
        return;
    use({.tabs = QmlSingletons::of<TabListNotifier>(this),
         .window = QmlSingletons::of<WindowController>(this),
         .config = QmlSingletons::of<AppConfig>(this),
         .session = QmlSingletons::of<SessionKeeper>(this),
         .messages = QmlSingletons::of<MessageBar>(this),
         .auth = QmlSingletons::of<AuthNotifier>(this),
         .downloads = QmlSingletons::of<DownloadManager>(this)});
}

void BrowserShellController::use(const Services &services)
{
    m_tabs = services.tabs;
    m_window = services.window;
    m_config = services.config;
    m_session = services.session;
    m_messages = services.messages;
    m_auth = services.auth;
    m_downloads = services.downloads;
    // Needs the tab list and message bar assigned above. As a child of the controller it is
    // deleted with it.
    m_records = new PageRecords(m_tabs, m_messages, this);
    connect(m_records, &PageRecords::bookmarkedChanged, this, &BrowserShellController::stateChanged);
    // The refused pop-up shown is that of the active tab, so any published list change, such as
    // selecting another tab, may change it.
    if (TabListNotifier *list = tabs())
        connect(list, &TabListNotifier::published, this, &BrowserShellController::blockedPopupChanged);
    // Closing the window while pages may guard leaving or files are still
    // coming in asks first.
    if (WindowController *window = m_window)
        window->setCloseGuard(this, [this] { return !hasPagesToAsk() && !downloadsRunning(); });
}

void BrowserShellController::navigateToUrl(const QString &text)
{
    const AppConfig *config = m_config;
    const QString host = config ? config->searchHost() : QStringLiteral("www.google.com");
    const std::optional<QString> target = AddressDecision::targetFor(text, host);
    if (!target)
        return;
    // The tab is checked before the address, so without an active tab no message about a bad
    // address appears either.
    TabListNotifier *list = tabs();
    const TabItem active = list ? list->activeTab() : TabItem();
    if (!active.isValid() || refuseUnloadable(*target))
        return;
    // The blank address is not loaded in the view even when there is one: it falls through to the
    // tab update below, which turns the tab back into the dashboard.
    if (active.hasLiveWebView() && *target != TabItem::blankUrl) {
        // The view's own load events update the tab.
        active.controller()->load(QUrl(*target));
        return;
    }
    const bool blank = *target == TabItem::blankUrl;
    list->updateTab(active.id(), {.url = *target, .title = blank ? TabItem::newTabTitle : *target});
}

// Emits directly instead of using `assign`, which stays silent when the drawer is already open and
// would leave a new prompt unannounced.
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
    // A live view was found, so the tab list exists and needs no check of its own.
    if (tabs()->activeTab().isLoading())
        view->stop();
    else
        view->reload();
}

bool BrowserShellController::printPage()
{
    if (!liveController())
        return false;
    // The view acts on the signal; true means only that there was a page to ask, not that printing
    // finished.
    Q_EMIT pageCommandRequested(QStringLiteral("print"));
    return true;
}

bool BrowserShellController::savePage()
{
    if (!liveController())
        return false;
    Q_EMIT pageCommandRequested(QStringLiteral("savePage"));
    return true;
}

bool BrowserShellController::openDevTools()
{
    if (!liveController())
        return false;
    Q_EMIT pageCommandRequested(QStringLiteral("devTools"));
    return true;
}

QUrl BrowserShellController::sourceUrlOf(const QUrl &url)
{
    static const QString prefix = QStringLiteral("view-source:");
    const QString address = url.toString();
    // The source of a source page is the same source, not one more level.
    if (address.startsWith(prefix))
        return url;
    return QUrl(prefix + address);
}

bool BrowserShellController::viewSource()
{
    TabListNotifier *list = tabs();
    WebViewController *view = liveController();
    if (!list || !view)
        return false;
    // The view's own address comes first; the tab's address stands in while the view has none yet.
    const QUrl page = view->url().isEmpty() ? QUrl(list->activeTab().url()) : view->url();
    if (page.isEmpty())
        return false;
    const QString address = sourceUrlOf(page).toString();
    list->addTabAfter(list->activeTabId());
    // The active id is read again on purpose: this relies on `addTabAfter` having made the new tab
    // active. Otherwise the page's own tab would be overwritten with the source address.
    list->updateTab(list->activeTabId(), {.url = address, .title = address});
    return true;
}

void BrowserShellController::setShowSettings(bool value)
{
    // Closing resets the section, so the next plain opening starts at the first one. It is done
    // before `assign` so that listeners to its signal read both values up to date.
    if (!value)
        m_settingsSection = 0;
    assign(m_showSettings, value);
}

void BrowserShellController::openSettingsAt(int section)
{
    // An open dialog stays on the section the user is in.
    if (m_showSettings)
        return;
    // Set before the dialog is shown, because the one `stateChanged` sent by `setShowSettings`
    // announces both.
    m_settingsSection = section;
    setShowSettings(true);
}

// Hides one layer per call. With settings open over the history panel, the first call closes
// settings and the second the panel. The order of the list is the stacking order, so a new overlay
// belongs at its place in it.
bool BrowserShellController::closeTopLayer()
{
    // From the top of the content area down.
    for (bool *shown : {&m_showSettings, &m_showVpnDialog, &m_showTabSwitcher, &m_showDownloadsPanel,
                        &m_showHistoryPanel, &m_showBookmarksPanel, &m_showAiDrawer}) {
        if (*shown) {
            // Settings goes through its setter, which also resets the section; the other flags
            // have nothing more to undo.
            if (shown == &m_showSettings)
                setShowSettings(false);
            else
                assign(*shown, false);
            return true;
        }
    }
    return false;
}

void BrowserShellController::requestCloseTab(const QString &id)
{
    TabListNotifier *list = tabs();
    if (!list)
        return;
    const TabItem tab = list->tabAt(list->indexOf(id));
    // Without a live view there is no page to ask, so the tab closes at once.
    if (!tab.hasLiveWebView()) {
        list->closeTab(id);
        return;
    }
    // Its page is answering already (a second click on the cross).
    if (m_closing.contains(id))
        return;
    askToClose(tab);
}

// Starts the question to one page; the answer arrives later through `pageAllowedClose`,
// `pageRefusedClose` or `pageAsksToLeave`. The id is recorded before `requestClose`, because an
// answer for an id not in `m_closing` is ignored. An old mark in `m_asking` is cleared, or it
// would keep the timer below from ending a request that gets no answer.
void BrowserShellController::askToClose(const TabItem &tab)
{
    const QString id = tab.id();
    m_closing.insert(id);
    m_asking.remove(id);
    tab.controller()->requestClose();
    // The engine lets a page that does not answer go by itself; a request
    // it dropped (one made while the page was still taking back its last
    // answer) is forgotten, so that the next close asks again.
    QTimer::singleShot(unansweredCloseMs, this, [this, id] {
        // After 20 seconds a silent page counts as having refused, which also calls off a window
        // close in progress. A page in `m_asking` has its question before the user, who may take
        // any time to answer.
        if (m_closing.contains(id) && !m_asking.contains(id))
            pageRefusedClose(id);
    });
}

// Queues the tabs with live views and asks them one by one. With A and C live and B a dashboard,
// the queue is A, C: when A agrees C is asked, and if C refuses the window stays and A's tab is
// still there.
void BrowserShellController::requestCloseWindow()
{
    if (m_closingWindow)
        return;
    TabListNotifier *list = tabs();
    m_windowCloseQueue.clear();
    if (list) {
        for (const TabItem &tab : list->tabs()) {
            if (tab.hasLiveWebView())
                m_windowCloseQueue.append(tab.id());
        }
    }
    // Set before the first page is asked, since `pageAllowedClose` uses it to tell a window close
    // from the closing of a single tab.
    m_closingWindow = true;
    askNextPageBeforeWindowCloses();
}

void BrowserShellController::askNextPageBeforeWindowCloses()
{
    TabListNotifier *list = tabs();
    while (!m_windowCloseQueue.isEmpty()) {
        const QString id = m_windowCloseQueue.takeFirst();
        // Looked up again at its turn: the tab may have been closed, or have lost its view, while
        // earlier pages were answering.
        const TabItem tab = list ? list->tabAt(list->indexOf(id)) : TabItem();
        if (!tab.hasLiveWebView())
            continue;
        askToClose(tab);
        // One page at a time; `pageAllowedClose` calls this method again for the next.
        return;
    }
    // The page round is over whichever way it goes on from here, so if the user decides against
    // quitting, a later close request starts afresh.
    m_closingWindow = false;
    if (downloadsRunning()) {
        Q_EMIT quitQuestionWanted();
        return;
    }
    // Not inside the close event that asked.
    QMetaObject::invokeMethod(
        this,
        [window = m_window] {
            // The lambda holds a `QPointer`, which turns null if the window is destroyed before
            // the queued call runs.
            if (window)
                window->closeAnyway();
        },
        Qt::QueuedConnection);
}

bool BrowserShellController::downloadsRunning() const
{
    const DownloadManager *downloads = m_downloads;
    return downloads && downloads->activeCount() > 0;
}

// Counts every live view, whether or not its page has a guard: only the page itself can tell, by
// being asked.
bool BrowserShellController::hasPagesToAsk() const
{
    const TabListNotifier *list = tabs();
    return list && std::any_of(list->tabs().cbegin(), list->tabs().cend(),
                               [](const TabItem &tab) { return tab.hasLiveWebView(); });
}

void BrowserShellController::pageAllowedClose(const QString &tabId)
{
    m_asking.remove(tabId);
    // Drops answers to requests that are no longer open, such as one that comes after the timeout
    // has already counted as a refusal.
    if (!m_closing.remove(tabId))
        return;
    // While the window closes the tab is left in the list, so that it is there at the next start.
    if (m_closingWindow) {
        askNextPageBeforeWindowCloses();
        return;
    }
    if (TabListNotifier *list = tabs())
        list->closeTab(tabId);
}

void BrowserShellController::pageRefusedClose(const QString &tabId)
{
    m_asking.remove(tabId);
    if (!m_closing.remove(tabId))
        return;
    // One refusal ends the whole window close; the pages still queued are not asked.
    if (m_closingWindow) {
        m_closingWindow = false;
        m_windowCloseQueue.clear();
    }
}

void BrowserShellController::pageAsksToLeave(const QString &tabId)
{
    TabListNotifier *list = tabs();
    if (!list || !m_closing.contains(tabId))
        return;
    // Keeps the timeout in `askToClose` from ending the request while the user decides. The tab is
    // then brought to the front, so that the question is seen with its page.
    m_asking.insert(tabId);
    if (list->activeTabId() != tabId)
        list->selectTab(tabId);
}

bool BrowserShellController::reopenClosedTab()
{
    TabListNotifier *list = tabs();
    if (list && list->reopenClosedTab())
        return true;
    SessionKeeper *session = m_session;
    return session && session->restorePreviousSession();
}

void BrowserShellController::logout()
{
    // Comes before the sign-out call, so directly connected listeners run before the sign-out
    // begins.
    Q_EMIT logoutRequested();
    // The sign-in gate reacts to the new authentication state; the result
    // (a failed sign-out still signs out locally) is not waited for here.
    if (m_auth)
        m_auth->logout();
}

bool BrowserShellController::refuseUnloadable(const QString &address)
{
    if (AddressDecision::loadableUrl(address))
        return false;
    if (MessageBar *bar = m_messages)
        bar->show(tr("Can't open \u201c%1\u201d: this is not a valid web address.").arg(address), 8000);
    return true;
}

bool BrowserShellController::newWindowRequested(const QString &tabId, const QUrl &url, bool userInitiated,
                                                bool inBackground)
{
    TabListNotifier *list = tabs();
    const TabItem opener = list ? list->tabAt(list->indexOf(tabId)) : TabItem();
    switch (NewWindowPolicy::decide(userInitiated, url)) {
    case NewWindowPolicy::Decision::Open:
        openInNewTab(url, inBackground, tabId);
        return true;
    // The missing gesture is only one reason to refuse. Asking the policy again as if there had
    // been a click checks the address itself, so an allowed site still cannot open one that a tab
    // cannot show.
    case NewWindowPolicy::Decision::BlockedWithoutGesture:
        // A site the user allowed pop-ups gets them, when a tab can show them.
        if (popupsAllowed(QUrl(opener.url())) &&
            NewWindowPolicy::decide(true, url) == NewWindowPolicy::Decision::Open) {
            openInNewTab(url, inBackground);
            return true;
        }
        popupBlocked(tabId, url.toString());
        return false;
    case NewWindowPolicy::Decision::BlockedScheme:
        break;
    }
    return false;
}

void BrowserShellController::popupBlocked(const QString &tabId, const QString &address)
{
    TabListNotifier *list = tabs();
    if (!list || list->indexOf(tabId) < 0)
        return;
    const QUrl url(address);
    // Only what a click could open is offered (no javascript:, data:, file:).
    if (NewWindowPolicy::decide(true, url) == NewWindowPolicy::Decision::Open)
        m_blockedPopups.insert(tabId, url);
    // The tab is marked even when the address was not fit to be offered, so the user still learns
    // that something was blocked.
    if (!list->tabAt(list->indexOf(tabId)).popupsBlocked())
        list->updateTab(tabId, {.popupsBlocked = true});
    // A second refused pop-up can replace the address while the tab's mark stays as it was, so the
    // change is announced here as well.
    Q_EMIT blockedPopupChanged();
}

QString BrowserShellController::blockedPopupUrl() const
{
    const TabListNotifier *list = tabs();
    return list ? m_blockedPopups.value(list->activeTabId()).toString() : QString();
}

QString BrowserShellController::blockedPopupSite() const
{
    const TabListNotifier *list = tabs();
    return list ? QUrl(list->activeTab().url()).host() : QString();
}

int BrowserShellController::popupSitesRevision() const
{
    return popupSitesRevisionCounter;
}

bool BrowserShellController::popupsAllowed(const QUrl &page) const
{
    // An empty site is refused before the lookup, so pages without a host have no permission to
    // share.
    const QString site = siteOf(page);
    return !site.isEmpty() && popupSites().contains(site);
}

void BrowserShellController::forgetPopupSites()
{
    popupSites().clear();
    ++popupSitesRevisionCounter;
}

void BrowserShellController::openBlockedPopup()
{
    TabListNotifier *list = tabs();
    if (!list)
        return;
    // Taken before the new tab opens, which may change the active tab. The pop-up leaves the map
    // before the signal, so listeners reading `blockedPopupUrl` find the offer gone.
    const QString tabId = list->activeTabId();
    const QUrl url = m_blockedPopups.take(tabId);
    list->updateTab(tabId, {.popupsBlocked = false});
    Q_EMIT blockedPopupChanged();
    if (!url.isEmpty())
        openInNewTab(url);
}

void BrowserShellController::allowPopupsForActiveSite()
{
    TabListNotifier *list = tabs();
    if (!list)
        return;
    const QString site = siteOf(QUrl(list->activeTab().url()));
    if (!site.isEmpty() && !popupSites().contains(site)) {
        popupSites().insert(site);
        // Raised before the signal, so that bindings reading the revision see a new value. A site
        // already in the set changes nothing and sends no signal.
        ++popupSitesRevisionCounter;
        Q_EMIT popupSitesChanged();
    }
    openBlockedPopup();
}

void BrowserShellController::openInNewTab(const QUrl &url, bool inBackground, const QString &openerId)
{
    TabListNotifier *list = tabs();
    if (!list || url.isEmpty())
        return;
    const QString address = url.toString();
    // The address doubles as the title until the page reports one of its own.
    list->openTabFrom(openerId, address, address, inBackground);
}

void BrowserShellController::webViewCreated(const QString &tabId, WebViewController *controller)
{
    // View and deferred mark change in a single update, so listeners to the list do not see one
    // without the other.
    if (TabListNotifier *list = tabs(); list && controller)
        list->updateTab(tabId, {.isDeferred = false, .controller = controller});
}

// Shows the new address at once, before any answer came; `loadStopped` or `loadAbandoned` later
// settles the tab. The old pop-up is dropped before the tab update, because the list's `published`
// signal makes the address bar read it again.
void BrowserShellController::loadStarted(const QString &tabId, const QUrl &url)
{
    if (url.isEmpty())
        return;
    // A new page: its security and its pop-ups are judged afresh.
    m_blockedPopups.remove(tabId);
    if (TabListNotifier *list = tabs())
        list->updateTab(tabId, {.url = url.toString(), .isLoading = true, .isSecure = false, .popupsBlocked = false});
}

void BrowserShellController::loadStopped(const QString &tabId, const QUrl &url, WebViewController *controller,
                                         bool succeeded, bool certificateError)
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
                            .canGoForward = controller->canGoForward(),
                            .isSecure = succeeded && !certificateError &&
                                        url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0});
    if (m_records)
        m_records->saveHistory(title, address);
}

// Undoes what `loadStarted` wrote. If a page at /list links to /file.zip and that becomes a
// download, the tab already shows /file.zip; the view still holds /list, so its address and title
// are put back.
void BrowserShellController::loadAbandoned(const QString &tabId, WebViewController *controller)
{
    TabListNotifier *list = tabs();
    if (!list || !controller)
        return;
    const QUrl own = controller->url();
    if (own.isEmpty() || own.toString() == TabItem::blankUrl) {
        // Nothing was shown in the view before: the tab is blank again.
        list->updateTab(tabId, {.url = TabItem::blankUrl, .title = TabItem::newTabTitle, .isLoading = false});
        return;
    }
    const QString address = own.toString();
    const QString pageTitle = controller->title();
    list->updateTab(tabId, {.url = address,
                            .title = pageTitle.isEmpty() ? address : pageTitle,
                            .isLoading = false,
                            .canGoBack = controller->canGoBack(),
                            .canGoForward = controller->canGoForward()});
}

void BrowserShellController::pageTitleChanged(const QString &tabId, WebViewController *controller)
{
    TabListNotifier *list = tabs();
    if (!list || !controller)
        return;
    // A page without a title of its own keeps the tab's title until its
    // load ends, when the address takes its place.
    // A view on its way out behind a tab that went back to the dashboard
    // no longer speaks for the tab.
    const QString title = controller->title();
    // The tab may be gone by the time its view reports a title, so the row is checked before it is
    // used.
    const int row = list->indexOf(tabId);
    if (!title.isEmpty() && row >= 0 && !list->tabAt(row).isBlank())
        list->updateTab(tabId, {.title = title});
}

QUrl BrowserShellController::webPageComponentUrl() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Nuvrela/Web/qml/WebPage.qml"));
}

void BrowserShellController::toggleBookmark()
{
    if (m_records)
        m_records->toggleBookmark();
}

bool BrowserShellController::isBookmarked() const
{
    return m_records && m_records->isBookmarked();
}

// Shared by the flag setters. The signal goes out only on a real change, so a QML binding writing
// back the same value does not set off another round of updates.
void BrowserShellController::assign(bool &field, bool value)
{
    if (field == value)
        return;
    field = value;
    Q_EMIT stateChanged();
}

// Null once the list is destroyed, since `m_tabs` is a `QPointer`; callers check for that before
// using it.
TabListNotifier *BrowserShellController::tabs() const
{
    return m_tabs;
}

WindowController *BrowserShellController::window() const
{
    return m_window;
}

// Looked up for each command and not stored, because the active tab and its view can change
// between two commands.
WebViewController *BrowserShellController::liveController() const
{
    const TabListNotifier *list = tabs();
    if (!list)
        return nullptr;
    const TabItem active = list->activeTab();
    return active.hasLiveWebView() ? active.controller() : nullptr;
}

} // namespace nuvrela
