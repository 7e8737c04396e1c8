#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace nuvrela {

// What an address typed or handed to the browser leads to: the address a tab
// opens, or the search it becomes, and whether the engine can load it. Pure
// rules, shared by the shell's address bar and the addresses a start of the
// browser opens.
class AddressDecision
{
public:
    // The address typed text leads to, or nothing for blank input. Search
    // terms go to https://<searchHost>/search?q=<encoded text>. Local
    // servers (localhost, and address literals in the loopback, private and
    // link-local ranges) are reached over plain http.
    static std::optional<QString> targetFor(const QString &text, const QString &searchHost);

    // The address `target` names when a tab can load it; nothing for an
    // address the engine cannot load ("http://[bad", "http://").
    static std::optional<QUrl> loadableUrl(const QString &target);
};

} // namespace nuvrela
