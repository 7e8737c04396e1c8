#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "TabItem.h"
#include "WebViewController.h"

namespace nuvrela {

class AppConfig;
class AuthNotifier;
class DownloadManager;
class MessageBar;
class PageRecords;
class SessionKeeper;
class TabListNotifier;
class WindowController;

// State and operations of the browser shell screen: the panel and overlay
// flags, navigation of the active tab, and turning web-view events into tab
// changes. The history visits and the star are kept by PageRecords, the
// keyboard shortcuts run through ShortcutRouter. Created with the screen and
// discarded with it; the tab list it drives outlives it.
class BrowserShellController : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool showAiDrawer READ showAiDrawer WRITE setShowAiDrawer NOTIFY stateChanged)
    Q_PROPERTY(bool showTabSwitcher READ showTabSwitcher WRITE setShowTabSwitcher NOTIFY stateChanged)
    Q_PROPERTY(bool showVpnDialog READ showVpnDialog WRITE setShowVpnDialog NOTIFY stateChanged)
    Q_PROPERTY(bool showBookmarksPanel READ showBookmarksPanel WRITE setShowBookmarksPanel NOTIFY stateChanged)
    Q_PROPERTY(bool showHistoryPanel READ showHistoryPanel WRITE setShowHistoryPanel NOTIFY stateChanged)
    Q_PROPERTY(bool showDownloadsPanel READ showDownloadsPanel WRITE setShowDownloadsPanel NOTIFY stateChanged)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY stateChanged)
    Q_PROPERTY(bool showFindBar READ showFindBar WRITE setShowFindBar NOTIFY stateChanged)
    Q_PROPERTY(bool isVpnActive READ isVpnActive WRITE setIsVpnActive NOTIFY stateChanged)
    Q_PROPERTY(bool isBookmarked READ isBookmarked NOTIFY stateChanged)
    // The settings section the dialog opens on: 0 for the first, or the
    // clearing of browsing data when it was asked for by its key.
    Q_PROPERTY(int settingsSection READ settingsSection NOTIFY stateChanged)
    Q_PROPERTY(QString pendingAiPrompt READ pendingAiPrompt NOTIFY stateChanged)
    Q_PROPERTY(bool hasPendingAiPrompt READ hasPendingAiPrompt NOTIFY stateChanged)
    // Shown for a page tab; the view itself lives in a lazily loaded file so
    // the web engine is not loaded before the first page needs it.
    Q_PROPERTY(QUrl webPageComponentUrl READ webPageComponentUrl CONSTANT)
    // The pop-up the active tab's page was last refused, for the address
    // bar's offer to open it; empty when none was.
    Q_PROPERTY(QString blockedPopupUrl READ blockedPopupUrl NOTIFY blockedPopupChanged)
    // The site (host) of the active tab's page, named by that offer.
    Q_PROPERTY(QString blockedPopupSite READ blockedPopupSite NOTIFY blockedPopupChanged)
    // Changes whenever a site is allowed pop-ups, for bindings on popupsAllowed().
    Q_PROPERTY(int popupSitesRevision READ popupSitesRevision NOTIFY popupSitesChanged)

public:
    // The shared objects the shell works with, owned by AppServices.
    struct Services
    {
        TabListNotifier *tabs = nullptr;
        WindowController *window = nullptr;
        AppConfig *config = nullptr;
        SessionKeeper *session = nullptr;
        MessageBar *messages = nullptr;
        AuthNotifier *auth = nullptr;
        DownloadManager *downloads = nullptr;
    };

    // Made by QML: it takes the objects handed to its engine once created.
    explicit BrowserShellController(QObject *parent = nullptr);
    explicit BrowserShellController(const Services &services, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    Q_INVOKABLE void navigateToUrl(const QString &text);
    // Bookmarks the active tab's page, or removes its bookmark.
    Q_INVOKABLE void toggleBookmark();
    Q_INVOKABLE void openAiWithPrompt(const QString &prompt);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void reloadOrStop();
    // Asks for the sign-out; whoever owns the session answers the signal.
    Q_INVOKABLE void logout();
    // Opens an address in a new tab at the end of the list (links that ask
    // for a new window). A tab opened in the background leaves the active tab
    // where it is.
    // A tab opened from a link of `openerId` goes right after the opener and
    // the tabs it opened before.
    Q_INVOKABLE void openInNewTab(const QUrl &url, bool inBackground = false, const QString &openerId = QString());

    // Closes a tab as the user asked (its close button, a middle click,
    // Ctrl+W): a page with a leave-page guard is asked first, and its tab
    // stays when the user chooses to stay.
    Q_INVOKABLE void requestCloseTab(const QString &id);
    // Closing the window: every page with a guard is asked in turn (its tab
    // is shown while it asks); the window closes once all let it go, and
    // stays, with all its tabs, when one is kept. The tabs stay as they are
    // either way, for the next start.
    Q_INVOKABLE void requestCloseWindow();
    // The page of `tabId` let itself be closed, refused, or is about to ask.
    Q_INVOKABLE void pageAllowedClose(const QString &tabId);
    Q_INVOKABLE void pageRefusedClose(const QString &tabId);
    Q_INVOKABLE void pageAsksToLeave(const QString &tabId);
    // Reopens the most recently closed tab; when no tab was closed, brings
    // back the tabs of the last run that ended by quitting. False when there
    // was neither.
    Q_INVOKABLE bool reopenClosedTab();
    // Hides the topmost of the dialogs, the tab overview, the side panels
    // and the AI drawer; false when none is shown.
    bool closeTopLayer();
    // A page in `tabId` asked for a new window. Opens a tab when the request came
    // from a user gesture and points at a page a tab can show (NewWindowPolicy);
    // a pop-up without a gesture marks the tab so the address bar can say so.
    // A middle click or "Open link in new tab" asks for a background tab.
    // Returns whether a tab was opened.
    Q_INVOKABLE bool newWindowRequested(const QString &tabId, const QUrl &url, bool userInitiated,
                                        bool inBackground = false);
    // The engine refused a page in `tabId` a window it asked for without a
    // click (the page got null from window.open); `address` is what the page
    // reported it asked for, so it is checked like any pop-up's.
    Q_INVOKABLE void popupBlocked(const QString &tabId, const QString &address);
    // The address bar's offer: opens the active tab's refused pop-up in a
    // new tab, or allows its site pop-ups until the browser quits (and opens it).
    Q_INVOKABLE void openBlockedPopup();
    Q_INVOKABLE void allowPopupsForActiveSite();
    // Whether the site of `page` may open windows without a click.
    Q_INVOKABLE bool popupsAllowed(const QUrl &page) const;
    // Forgets the sites allowed pop-ups (as quitting does).
    static void forgetPopupSites();

    // Commands on the active tab's page. The view runs printing, saving and
    // the developer tools itself (pageCommandRequested); the source opens in
    // a new tab right after the page's own. Each returns whether there was a
    // page to act on: the dashboard has none.
    Q_INVOKABLE bool printPage();
    Q_INVOKABLE bool savePage();
    Q_INVOKABLE bool openDevTools();
    Q_INVOKABLE bool viewSource();
    // The address that shows the source of `url`.
    static QUrl sourceUrlOf(const QUrl &url);

    // Web-view events, applied to the tab that owns the view.
    Q_INVOKABLE void webViewCreated(const QString &tabId, nuvrela::WebViewController *controller);
    Q_INVOKABLE void loadStarted(const QString &tabId, const QUrl &url);
    // `succeeded` and `certificateError` decide the padlock: only a page that
    // finished loading over https without a certificate error is secure.
    Q_INVOKABLE void loadStopped(const QString &tabId, const QUrl &url, nuvrela::WebViewController *controller,
                                 bool succeeded, bool certificateError);
    // A load that ended without replacing the view's page (its answer became
    // a download, or it was stopped before any answer came): the tab shows
    // the view's own page again, and no visit is stored.
    Q_INVOKABLE void loadAbandoned(const QString &tabId, nuvrela::WebViewController *controller);
    // The page's title changed, possibly long before its load ends.
    Q_INVOKABLE void pageTitleChanged(const QString &tabId, nuvrela::WebViewController *controller);

    // The tab list the shell drives, the window it is shown in, and the
    // active tab's live web view (none on the dashboard).
    TabListNotifier *tabs() const;
    WindowController *window() const;
    WebViewController *liveController() const;

    bool showAiDrawer() const { return m_showAiDrawer; }
    bool showTabSwitcher() const { return m_showTabSwitcher; }
    bool showVpnDialog() const { return m_showVpnDialog; }
    bool showBookmarksPanel() const { return m_showBookmarksPanel; }
    bool showHistoryPanel() const { return m_showHistoryPanel; }
    bool showDownloadsPanel() const { return m_showDownloadsPanel; }
    bool showSettings() const { return m_showSettings; }
    bool showFindBar() const { return m_showFindBar; }
    bool isVpnActive() const { return m_isVpnActive; }
    bool isBookmarked() const;
    int settingsSection() const { return m_settingsSection; }
    static constexpr int clearDataSection = 4;
    QString pendingAiPrompt() const { return m_pendingAiPrompt.value_or(QString()); }
    bool hasPendingAiPrompt() const { return m_pendingAiPrompt.has_value(); }
    QUrl webPageComponentUrl() const;
    QString blockedPopupUrl() const;
    QString blockedPopupSite() const;
    int popupSitesRevision() const;

    void setShowAiDrawer(bool value) { assign(m_showAiDrawer, value); }
    void setShowTabSwitcher(bool value) { assign(m_showTabSwitcher, value); }
    void setShowVpnDialog(bool value) { assign(m_showVpnDialog, value); }
    void setShowBookmarksPanel(bool value) { assign(m_showBookmarksPanel, value); }
    void setShowHistoryPanel(bool value) { assign(m_showHistoryPanel, value); }
    void setShowDownloadsPanel(bool value) { assign(m_showDownloadsPanel, value); }
    void setShowSettings(bool value);
    // Shows the settings dialog on `section`; an open one stays where it is.
    void openSettingsAt(int section);
    void setShowFindBar(bool value) { assign(m_showFindBar, value); }
    void setIsVpnActive(bool value) { assign(m_isVpnActive, value); }

Q_SIGNALS:
    void stateChanged();
    void logoutRequested();
    void blockedPopupChanged();
    void popupSitesChanged();
    // Every page let the window close; downloads still running are to be
    // asked about.
    void quitQuestionWanted();
    // The active page is to run `command`: "print", "savePage" or "devTools".
    void pageCommandRequested(const QString &command);

private:
    void use(const Services &services);

    QPointer<TabListNotifier> m_tabs;
    QPointer<WindowController> m_window;
    QPointer<AppConfig> m_config;
    QPointer<SessionKeeper> m_session;
    QPointer<MessageBar> m_messages;
    QPointer<AuthNotifier> m_auth;
    QPointer<DownloadManager> m_downloads;

    // Tells the user that `address` cannot be opened; true when that was the case.
    bool refuseUnloadable(const QString &address);

    void assign(bool &field, bool value);
    void askNextPageBeforeWindowCloses();
    void askToClose(const TabItem &tab);
    bool hasPagesToAsk() const;
    bool downloadsRunning() const;
    // Longer than the engine's own wait for a page that does not answer;
    // a busy machine may take seconds.
    static constexpr int unansweredCloseMs = 20000;

    // The history visits and the star; made with the shared objects.
    PageRecords *m_records = nullptr;
    bool m_showAiDrawer = false;
    bool m_showTabSwitcher = false;
    bool m_showVpnDialog = false;
    bool m_showBookmarksPanel = false;
    bool m_showHistoryPanel = false;
    bool m_showDownloadsPanel = false;
    bool m_showSettings = false;
    bool m_showFindBar = false;
    bool m_isVpnActive = true;
    int m_settingsSection = 0;
    std::optional<QString> m_pendingAiPrompt;
    // Tabs whose pages were asked whether they may close; the window's
    // pages still to ask while it closes.
    QSet<QString> m_closing;
    // Of those, the pages that put their question to the user.
    QSet<QString> m_asking;
    QStringList m_windowCloseQueue;
    bool m_closingWindow = false;
    // Per tab, the last pop-up its page was refused; gone with a new page.
    QHash<QString, QUrl> m_blockedPopups;
};

} // namespace nuvrela
