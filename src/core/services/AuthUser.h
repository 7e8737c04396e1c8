#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace nuvrela {

// The hosted authentication service's record of one user, as it arrived.
class AuthUser
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString email READ email CONSTANT)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
    Q_PROPERTY(QVariantMap userMetadata READ userMetadata CONSTANT)

public:
    AuthUser() = default;

    // Accepts the service's user object; rejects one without an id or with
    // fields of the wrong type, and says why in `error`.
    static std::optional<AuthUser> fromJson(const QJsonObject &json, QString *error = nullptr);

    QString id() const { return m_id; }
    QString email() const { return m_email; }
    QString displayName() const;
    QVariantMap userMetadata() const { return m_json.value(QLatin1String("user_metadata")).toObject().toVariantMap(); }
    QJsonArray identities() const;
    QJsonObject toJson() const { return m_json; }

    bool operator==(const AuthUser &other) const { return m_json == other.m_json; }

private:
    QString m_id;
    QString m_email;
    QJsonObject m_json;
};

} // namespace nuvrela

Q_DECLARE_METATYPE(nuvrela::AuthUser)
