/*
 * Keeps the conversation as a list that only grows and feeds it to a view. sendMessage appends the
 * user's entry, posts the prompt through the client and returns; the continuation later turns the
 * result into an assistant entry with replyFor. New rows after the greeting go through append,
 * which tells the views, and m_pending decides when the typing state ends.
 */
#include "AiConversationModel.h"

#include "AiChatProtocol.h"
#include "ApiClient.h"
#include "QmlSingletons.h"

#include <QFuture>

namespace nuvrela {

const QString AiConversationModel::greeting =
    QStringLiteral("Hello! I am Nuvrel Neural AI. How can I assist your web session today?");

AiConversationModel::AiConversationModel(QObject *parent)
    : QAbstractListModel(parent)
{
    // Added directly, without row signals, because no view can be attached during construction.
    // The count therefore starts at 1.
    m_entries.append({QStringLiteral("assistant"), greeting, false});
}

int AiConversationModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AiConversationModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case RoleRole:
        return entry.role;
    case Qt::DisplayRole:
    case ContentRole:
        return entry.content;
    case IsErrorRole:
        return entry.isError;
    default:
        return {};
    }
}

QHash<int, QByteArray> AiConversationModel::roleNames() const
{
    return {{RoleRole, "role"}, {ContentRole, "content"}, {IsErrorRole, "isError"}};
}

bool AiConversationModel::sendMessage(const QString &prompt)
{
    const QString trimmed = prompt.trimmed();
    if (trimmed.isEmpty())
        return false;
    append({QStringLiteral("user"), trimmed, false});
    setTyping(true);

    ApiClient *client = api();
    if (!client) {
        append({QStringLiteral("assistant"),
                QStringLiteral("Couldn't reach Nuvrel AI: the AI service is not set up. Please try again."), true});
        setTyping(false);
        return true;
    }
    // The model is the continuation's context: once the drawer is gone the
    // answer has nowhere to go and is dropped.
    ++m_pending;
    // Replies are appended in order of arrival. With two prompts out m_pending is 2; the first
    // answer brings it to 1 and typing stays on, the second brings it to 0 and ends it.
    client->postJson(QString::fromLatin1(AiChatProtocol::kChatPath), AiChatProtocol::requestBody(prompt))
        .then(this, [this](const ApiResult &result) {
            const AiChatProtocol::Reply reply = AiChatProtocol::replyFor(result);
            append({QStringLiteral("assistant"), reply.text, reply.isError});
            // Still typing while another prompt waits for its answer.
            --m_pending;
            setTyping(m_pending > 0);
        });
    return true;
}

void AiConversationModel::append(const Entry &entry)
{
    const int row = int(m_entries.size());
    // The new row's index is the size before the append, and the list may change only between the
    // begin and end calls, or attached views lose track of the rows.
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(entry);
    endInsertRows();
    Q_EMIT countChanged();
}

void AiConversationModel::setTyping(bool typing)
{
    if (m_isTyping == typing)
        return;
    m_isTyping = typing;
    Q_EMIT isTypingChanged();
}

void AiConversationModel::setApiClient(ApiClient *client)
{
    // Setting null makes the next api() call look the client up again.
    m_api = client;
}

ApiClient *AiConversationModel::api()
{
    // Made by QML: the backend client handed to its engine.
    if (!m_api)
        m_api = QmlSingletons::of<ApiClient>(this);
    return m_api;
}

} // namespace nuvrela
