#pragma once

#include "HistoryItem.h"
#include "OmniboxSuggestionModel.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace nuvrela {

// The address bar's suggestion logic: which history query a text runs, which
// answer gets shown, and when the list hides. Lives exactly as long as its
// bar, so answers and the delayed hide that arrive after the bar is gone are
// dropped with it.
class OmniboxController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(nuvrela::OmniboxSuggestionModel *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(bool showSuggestions READ showSuggestions NOTIFY showSuggestionsChanged)
    Q_PROPERTY(int queriesStarted READ queriesStarted NOTIFY queryStateChanged)
    Q_PROPERTY(bool isQueryInFlight READ isQueryInFlight NOTIFY queryStateChanged)
    // The suggestion row Up and Down have highlighted, -1 for none.
    Q_PROPERTY(int highlight READ highlight NOTIFY highlightChanged)

public:
    static constexpr int suggestionLimit = 6;
    static constexpr int latestLimit = 5;
    static constexpr int hideDelayMs = 200;

    explicit OmniboxController(QObject *parent = nullptr);

    // What the field shows for an address: nothing for a blank tab.
    Q_INVOKABLE static QString textForAddress(const QString &url);
    // Whether the security glyph shows the padlock.
    Q_INVOKABLE static bool isSecureAddress(const QString &url);

    // Queries history for `text`: up to six visits whose title or address
    // contains it (oldest first), or the five latest visits when it is blank.
    Q_INVOKABLE void fetchSuggestions(const QString &text);
    // The field took the focus showing `text`. Without `showList` the
    // suggestions wait for the first key: a new tab or a shortcut gives the
    // field the focus, and the list would cover the page for nothing.
    Q_INVOKABLE void focusGained(const QString &text, bool showList = true);
    // The user changed the text: it is what Up and Down come back to, and
    // the suggestions follow it.
    Q_INVOKABLE void textEdited(const QString &text);
    // Up, Down, Enter (Return) or Escape pressed in the field (OmniboxKeys),
    // with what the field shows and what it shows for the page. Moves the
    // highlight and hides or asks for the list; answers what the field does
    // next: "text" to show, "selectAll", "navigate" (Enter opens "text"),
    // and "handled" (false: the key is not the bar's).
    Q_INVOKABLE QVariantMap pressKey(int key, const QString &fieldText, const QString &pageText);
    // Hides the list after a short delay, so a click on a row still lands.
    Q_INVOKABLE void focusLost();
    Q_INVOKABLE void hideSuggestions();

    OmniboxSuggestionModel *suggestions() { return &m_suggestions; }
    bool showSuggestions() const { return m_showSuggestions; }
    // Queries actually sent to the database since construction.
    int queriesStarted() const { return m_queriesStarted; }
    bool isQueryInFlight() const { return m_inFlight; }
    int highlight() const { return m_highlight; }

Q_SIGNALS:
    void showSuggestionsChanged();
    void queryStateChanged();
    void highlightChanged();
    // An answer for `text` has been applied to the list.
    void suggestionsApplied(const QString &text);

private:
    void startQuery(const QString &text);
    void answered(const QString &text, quint64 generation, const std::optional<QList<HistoryItem>> &result);
    void setShowSuggestions(bool value);
    void setHighlight(int row);

    OmniboxSuggestionModel m_suggestions;
    QTimer m_hideTimer;
    bool m_showSuggestions = false;
    // The worker runs queries one after another, and at a million visits a
    // one-letter search takes about half a second: queuing one per keystroke
    // would delay the answer for the newest text by the sum of all of them.
    // So at most one query is out; edits meanwhile only replace m_pending,
    // which is sent when the outstanding answer arrives.
    bool m_inFlight = false;
    std::optional<QString> m_pending;
    // Bumped on every edit; an answer is shown only if no edit came after
    // the one it was asked for.
    quint64 m_generation = 0;
    int m_queriesStarted = 0;
    // What the user typed last, shown again when the highlight leaves the
    // list, and the highlighted row.
    QString m_typed;
    int m_highlight = -1;
};

} // namespace nuvrela
