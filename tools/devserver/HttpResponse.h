/*
 * Holds an answer as plain public data that can be changed until it is handed on. The static
 * factories return the common kinds by value, and the header methods work on the same list that
 * callers can reach directly.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace nuvrela::devserver {

// A complete HTTP response: status, ordered headers and body.
class HttpResponse
{
public:
    int status = 200;
    // Appending here directly skips the duplicate check that setHeader() makes.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    static HttpResponse json(int status, const QJsonObject &object);
    static HttpResponse html(int status, const QString &page);
    static HttpResponse redirect(int status, const QByteArray &location);
    static HttpResponse empty(int status);

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray headerValue(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;

    static QByteArray reasonPhrase(int status);
};

} // namespace nuvrela::devserver
