#include "OmniboxController.h"

#include "LocalDatabase.h"
#include "TabItem.h"

#include <QFuture>

namespace nuvrela {

OmniboxController::OmniboxController(QObject *parent)
    : QObject(parent)
{
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(hideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &OmniboxController::hideSuggestions);
}

QString OmniboxController::textForAddress(const QString &url)
{
    return url == TabItem::blankUrl ? QString() : url;
}

bool OmniboxController::isSecureAddress(const QString &url)
{
    return url.startsWith(QLatin1String("https://"));
}

void OmniboxController::fetchSuggestions(const QString &text)
{
    ++m_generation;
    if (m_inFlight) {
        m_pending = text;
        return;
    }
    startQuery(text);
}

void OmniboxController::focusGained(const QString &text)
{
    m_hideTimer.stop();
    fetchSuggestions(text);
}

void OmniboxController::focusLost()
{
    m_hideTimer.start();
}

void OmniboxController::hideSuggestions()
{
    m_hideTimer.stop();
    setShowSuggestions(false);
}

void OmniboxController::startQuery(const QString &text)
{
    if (!LocalDatabase::isInitialized())
        return;
    Database &db = LocalDatabase::db();
    // The text goes to the query as typed; only the choice of query looks
    // at it trimmed.
    QFuture<QList<HistoryItem>> query =
        text.trimmed().isEmpty() ? db.latestHistory(latestLimit) : db.searchHistory(text, suggestionLimit);
    m_inFlight = true;
    ++m_queriesStarted;
    Q_EMIT queryStateChanged();
    const quint64 generation = m_generation;
    query.then(this, [this, text, generation](const QFuture<QList<HistoryItem>> &done) {
        // A failed query is cancelled and carries no result.
        std::optional<QList<HistoryItem>> result;
        if (!done.isCanceled() && done.resultCount() > 0)
            result = done.result();
        // A continuation attached to a future that is already finished runs at
        // once, inside this call. Going through the event loop keeps the answer
        // from ever arriving before startQuery has returned, however fast the
        // worker is, so edits made in one go are always coalesced.
        QMetaObject::invokeMethod(
            this, [this, text, generation, result = std::move(result)] { answered(text, generation, result); },
            Qt::QueuedConnection);
    });
}

void OmniboxController::answered(const QString &text, quint64 generation,
                                 const std::optional<QList<HistoryItem>> &result)
{
    m_inFlight = false;
    if (m_pending)
        startQuery(*std::exchange(m_pending, std::nullopt));
    else
        Q_EMIT queryStateChanged();
    // A failure leaves what is shown unchanged.
    if (generation != m_generation || !result)
        return;
    m_suggestions.setItems(*result);
    setShowSuggestions(!result->isEmpty());
    Q_EMIT suggestionsApplied(text);
}

void OmniboxController::setShowSuggestions(bool value)
{
    if (m_showSuggestions == value)
        return;
    m_showSuggestions = value;
    Q_EMIT showSuggestionsChanged();
}

} // namespace nuvrela
