/*
 * Builds HTTP answers and looks after their headers. The factories fill in a status, a body where
 * there is one and the headers that go with it, all through setHeader(), so a caller can still
 * replace any of them afterwards. Header names are matched without regard to case throughout. No
 * Content-Length is set here, and reasonPhrase() supplies the words for a status line separately.
 */
#include "HttpResponse.h"

#include <QJsonDocument>

namespace nuvrela::devserver {

HttpResponse HttpResponse::json(int status, const QJsonObject &object)
{
    HttpResponse response;
    response.status = status;
    // Compact form puts the object on one line without padding; an empty object still gives the
    // two bytes "{}".
    response.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    response.setHeader("Content-Type", "application/json");
    return response;
}

HttpResponse HttpResponse::html(int status, const QString &page)
{
    HttpResponse response;
    response.status = status;
    // The bytes must be UTF-8 because the Content-Type below declares that charset.
    response.body = page.toUtf8();
    response.setHeader("Content-Type", "text/html; charset=utf-8");
    // The consent page is the only HTML we serve; keep it out of caches and frames.
    response.setHeader("Cache-Control", "no-store");
    // DENY stops browsers from showing the page inside a frame of any site, including our own.
    response.setHeader("X-Frame-Options", "DENY");
    return response;
}

// The location goes into the header exactly as given, so the caller must pass it already
// percent-encoded. The body stays empty, and no-store keeps a target that may be meant for one use
// out of caches.
HttpResponse HttpResponse::redirect(int status, const QByteArray &location)
{
    HttpResponse response;
    response.status = status;
    response.setHeader("Location", location);
    response.setHeader("Cache-Control", "no-store");
    return response;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

// Replaces the value of the first header with this name, or appends a new one. After
// "Content-Type", setting "content-type" changes the value but keeps the old spelling and
// position, so a name set only through here occurs once.
void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

// Returns an empty array both for a missing header and for one set to an empty value; hasHeader()
// tells the two apart.
QByteArray HttpResponse::headerValue(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

bool HttpResponse::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    // A status without a case above still gets a phrase, so a newly used code needs its own case
    // to read properly.
    default:
        return "Unknown";
    }
}

} // namespace nuvrela::devserver
