/*
 * Builds complete HTML documents as strings, with no templates or external assets. A shared
 * wrapper supplies the head and styling, and the two public functions supply the body: a form that
 * posts the chosen account back, or a notice without a form. Nothing is kept between calls, so the
 * state id has to travel through the form's hidden field.
 */
#include "ConsentPage.h"

namespace nuvrela::devserver {

namespace {

// Escapes the title but inserts the content as markup, so callers must escape each value they put
// into the content and must pass the title raw.
QString page(const QString &title, const QString &content)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>") +
           title.toHtmlEscaped() +
           QStringLiteral(
               "</title><style>"
               "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
               "background:#090d16;color:#f8fafc;font-family:system-ui,sans-serif}"
               "main{width:340px;padding:28px;border-radius:16px;background:#0f172a;border:1px solid #ffffff2b}"
               "h1{font-size:20px;margin:0 0 8px}p{color:#94a3b8;font-size:14px;line-height:1.4}"
               "label{display:block;font-size:13px;margin:16px 0 6px}"
               "input[type=email]{box-sizing:border-box;width:100%;padding:10px;border-radius:8px;"
               "border:1px solid #334155;background:#1e293b;color:#f8fafc;font-size:14px}"
               // Continue comes first in the form, so Enter in the field continues
               // (a form's Enter presses its first submit button); it is drawn
               // on the right all the same.
               ".row{display:flex;flex-direction:row-reverse;gap:8px;margin-top:18px}"
               "button{flex:1;padding:10px;border-radius:8px;border:0;font-size:14px;cursor:pointer}"
               "#continue{background:#00f2fe;color:#000;font-weight:600}#cancel{background:#1e293b;color:#f8fafc}"
               ".error{color:#ff007f}</style></head><body><main>") +
           content + QStringLiteral("</main></body></html>\n");
}

} // namespace

QString ConsentPage::render(const QString &stateId, const QString &provider, const QString &redirectHost,
                            const QString &email, const QString &error)
{
    // Stays unescaped here because it is used twice: the heading escapes it on the spot and page()
    // escapes it for the title. Escaping it early would show "a&b" as "a&amp;b" in both.
    const QString providerName = provider == QStringLiteral("google") ? QStringLiteral("Google") : provider;
    QString content = QStringLiteral("<h1>Sign in with ") + providerName.toHtmlEscaped() +
                      QStringLiteral("</h1><p>Local development sign-in. Choose the account to continue to <b>") +
                      redirectHost.toHtmlEscaped() + QStringLiteral("</b>; it is created on first use.</p>");
    if (!error.isEmpty())
        content += QStringLiteral("<p class=\"error\" id=\"error\">") + error.toHtmlEscaped() + QStringLiteral("</p>");
    // Escaping also covers double quotes, so a value cannot end its attribute early. The given
    // address is filled back in, which keeps the entry when the form is shown again with an error.
    // Both buttons share the name "action", and the browser sends only the pressed one's value.
    // Cancel skips validation, as the required e-mail field would otherwise block it while empty.
    content +=
        QStringLiteral("<form method=\"post\" action=\"/auth/v1/callback\">"
                       "<input type=\"hidden\" name=\"state\" value=\"") +
        stateId.toHtmlEscaped() +
        QStringLiteral("\"><label for=\"email\">E-mail</label>"
                       "<input type=\"email\" id=\"email\" name=\"email\" required autofocus "
                       "autocomplete=\"email\" value=\"") +
        email.toHtmlEscaped() +
        QStringLiteral(
            "\"><div class=\"row\">"
            "<button type=\"submit\" id=\"continue\" name=\"action\" value=\"continue\">Continue</button>"
            "<button type=\"submit\" id=\"cancel\" name=\"action\" value=\"cancel\" formnovalidate>Cancel</button>"
            "</div></form>");
    return page(QStringLiteral("Sign in with ") + providerName, content);
}

// One text covers all three causes, and there is no form because no usable state is left to post
// back.
QString ConsentPage::renderExpired()
{
    return page(QStringLiteral("Sign-in expired"),
                QStringLiteral("<h1>Sign-in expired</h1><p>This sign-in request is unknown, already used or too old. "
                               "Close this window and start the sign-in again.</p>"));
}

} // namespace nuvrela::devserver
