/*
 * Keeps the selected search engine and derives the icon, placeholder and assistant flag from its
 * name, so one change signal refreshes them all. submit() passes the text on together with that
 * selection.
 */
#include "HomeSearchBarState.h"

#include "DashboardState.h"

namespace nuvrela {

HomeSearchBarState::HomeSearchBarState(QObject *parent)
    : QObject(parent)
{}

QStringList HomeSearchBarState::engines()
{
    return {QStringLiteral("Google"), QStringLiteral("DuckDuckGo"), QStringLiteral("Bing"), DashboardState::aiEngine};
}

QString HomeSearchBarState::iconFor(const QString &engine)
{
    if (engine == QLatin1String("DuckDuckGo"))
        return QStringLiteral("shield");
    if (engine == QLatin1String("Bing"))
        return QStringLiteral("travel_explore");
    if (isAiEngine(engine))
        return QStringLiteral("auto_awesome");
    // Google and any unknown name get the plain search icon.
    return QStringLiteral("search");
}

QString HomeSearchBarState::placeholderFor(const QString &engine)
{
    return isAiEngine(engine) ? QStringLiteral("Ask Neural AI anything or enter URL...")
                              : QStringLiteral("Search web or enter URL...");
}

bool HomeSearchBarState::isAiEngine(const QString &engine)
{
    return engine == DashboardState::aiEngine;
}

void HomeSearchBarState::setSelectedEngine(const QString &engine)
{
    // The selection therefore stays one of the listed names; the match is case-sensitive, so
    // "google" is ignored.
    if (engine == m_selectedEngine || !engines().contains(engine))
        return;
    m_selectedEngine = engine;
    Q_EMIT selectedEngineChanged();
}

bool HomeSearchBarState::submit(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The result tells the caller whether anything was handed on: "  cats " emits "cats" and
    // returns true, "   " returns false.
    if (trimmed.isEmpty())
        return false;
    Q_EMIT submitted(trimmed, m_selectedEngine);
    return true;
}

} // namespace nuvrela
