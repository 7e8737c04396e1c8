#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

class ApiClient;

// The conversation of one AI assistant drawer: the greeting, each prompt and
// each reply or failure, oldest first. Created with the drawer and dropped
// with it; a reply that arrives after that is dropped too.
class AiConversationModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isTyping READ isTyping NOTIFY isTypingChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        RoleRole = Qt::UserRole + 1, // "user" or "assistant"
        ContentRole,
        IsErrorRole, // an assistant entry that reports a failed request
    };
    Q_ENUM(Role)

    struct Entry
    {
        QString role;
        QString content;
        bool isError = false;
    };

    static const QString greeting;

    explicit AiConversationModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Sends `prompt` unless it is blank: appends the trimmed prompt as the
    // user's entry at once, posts the untrimmed text, and appends the reply
    // or the failure when the request ends. Several may be in flight; each
    // reply is appended when it comes. Returns whether the prompt was sent,
    // which is when the drawer empties its input field.
    Q_INVOKABLE bool sendMessage(const QString &prompt);

    bool isTyping() const { return m_isTyping; }
    const QList<Entry> &entries() const { return m_entries; }

    // The client requests go through; the one handed to QML's engine when unset.
    void setApiClient(ApiClient *client);

Q_SIGNALS:
    void isTypingChanged();
    void countChanged();

private:
    void append(const Entry &entry);
    void setTyping(bool typing);
    ApiClient *api();

    QList<Entry> m_entries;
    bool m_isTyping = false;
    int m_pending = 0; // requests sent and not yet answered
    QPointer<ApiClient> m_api;
};

} // namespace nuvrela
