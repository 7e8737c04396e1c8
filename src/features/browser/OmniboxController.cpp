#include "OmniboxController.h"

#include "LocalDatabase.h"
#include "OmniboxKeys.h"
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

void OmniboxController::focusGained(const QString &text, bool showList)
{
    m_hideTimer.stop();
    m_typed = text;
    setHighlight(-1);
    if (showList)
        fetchSuggestions(text);
}

void OmniboxController::textEdited(const QString &text)
{
    m_typed = text;
    setHighlight(-1);
    fetchSuggestions(text);
}

QVariantMap OmniboxController::pressKey(int key, const QString &fieldText, const QString &pageText)
{
    OmniboxKeys::Key pressed;
    switch (key) {
    case Qt::Key_Up:
        pressed = OmniboxKeys::Key::Up;
        break;
    case Qt::Key_Down:
        pressed = OmniboxKeys::Key::Down;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressed = OmniboxKeys::Key::Enter;
        break;
    case Qt::Key_Escape:
        pressed = OmniboxKeys::Key::Escape;
        break;
    default:
        return {{QStringLiteral("handled"), false}};
    }
    QStringList rows;
    for (const HistoryItem &item : m_suggestions.items())
        rows.append(item.url);
    const OmniboxKeys::State before{fieldText, m_typed, m_highlight, m_showSuggestions};
    const OmniboxKeys::Outcome out = OmniboxKeys::press(before, pressed, rows, pageText);
    if (out.handled) {
        m_typed = out.state.typed;
        if (!out.state.listShown)
            hideSuggestions();
        setHighlight(out.state.highlight);
        if (out.reopenList)
            fetchSuggestions(out.state.text);
    }
    return {
        {QStringLiteral("handled"), out.handled},
        {QStringLiteral("text"), out.state.text},
        {QStringLiteral("selectAll"), out.selectAll},
        {QStringLiteral("navigate"), pressed == OmniboxKeys::Key::Enter},
    };
}

void OmniboxController::focusLost()
{
    m_hideTimer.start();
}

void OmniboxController::hideSuggestions()
{
    // An answer still on its way would show the list again.
    ++m_generation;
    m_pending.reset();
    m_hideTimer.stop();
    setHighlight(-1);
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
    // New rows: a highlight would point at another address now.
    setHighlight(-1);
    m_suggestions.setItems(*result);
    setShowSuggestions(!result->isEmpty());
    Q_EMIT suggestionsApplied(text);
}

void OmniboxController::setHighlight(int row)
{
    if (m_highlight == row)
        return;
    m_highlight = row;
    Q_EMIT highlightChanged();
}

void OmniboxController::setShowSuggestions(bool value)
{
    if (m_showSuggestions == value)
        return;
    m_showSuggestions = value;
    Q_EMIT showSuggestionsChanged();
}

} // namespace nuvrela
