#include "BrowserShellController.h"

#include "AppConfig.h"
#include "TabListNotifier.h"
#include "WebViewController.h"

namespace nuvrela {

BrowserShellController::BrowserShellController(QObject *parent)
    : QObject(parent)
{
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

void BrowserShellController::saveHistory(const QString &, const QString &)
{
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
