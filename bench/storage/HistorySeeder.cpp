/*
 * Builds synthetic browsing history from word lists and one seeded random generator. The
 * constructor first fills a pool of sites; visits() then invents addresses on those sites, repeats
 * and shuffles them, and stamps them with rising times. Titles, paths, hosts and bookmark titles
 * draw from the same generator, so an added, removed or reordered draw changes the data that
 * follows for a given seed. Record ids and the clock do not come from the generator, so uuids and
 * absolute times differ between runs.
 */
#include "HistorySeeder.h"

#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

const QStringList &vocabulary()
{
    static const QStringList words{
        u"news"_s,     u"weather"_s,  u"kernel"_s,   u"release"_s,  u"recipe"_s,   u"chicken"_s,  u"python"_s,
        u"tutorial"_s, u"football"_s, u"results"_s,  u"music"_s,    u"video"_s,    u"review"_s,   u"best"_s,
        u"laptop"_s,   u"price"_s,    u"travel"_s,   u"hotel"_s,    u"flights"_s,  u"account"_s,  u"login"_s,
        u"settings"_s, u"docs"_s,     u"guide"_s,    u"download"_s, u"update"_s,   u"security"_s, u"report"_s,
        u"market"_s,   u"stock"_s,    u"crypto"_s,   u"garden"_s,   u"design"_s,   u"photo"_s,    u"camera"_s,
        u"history"_s,  u"science"_s,  u"space"_s,    u"climate"_s,  u"energy"_s,   u"health"_s,   u"fitness"_s,
        u"running"_s,  u"shoes"_s,    u"coffee"_s,   u"bread"_s,    u"pasta"_s,    u"movie"_s,    u"series"_s,
        u"episode"_s,  u"season"_s,   u"the"_s,      u"and"_s,      u"for"_s,      u"with"_s,     u"how"_s,
        u"to"_s,       u"of"_s,       u"in"_s,       u"new"_s,      u"free"_s,     u"online"_s,   u"home"_s,
        u"Wetter"_s,   u"Nachrichten"_s, u"Straße"_s, u"Übersicht"_s, u"Ärger"_s,  u"Größe"_s,    u"Küche"_s,
        u"Καιρός"_s,   u"Ειδήσεις"_s, u"Новости"_s,  u"Погода"_s,   u"Москва"_s,   u"東京"_s,     u"天気"_s,
        u"ニュース"_s, u"北京"_s,     u"café"_s,     u"señor"_s,    u"İstanbul"_s, u"😀"_s,
    };
    return words;
}

const QStringList &topLevelDomains()
{
    static const QStringList tlds{u"com"_s, u"org"_s, u"net"_s, u"de"_s, u"io"_s, u"co.uk"_s, u"ru"_s, u"jp"_s};
    return tlds;
}

} // namespace

HistorySeeder::HistorySeeder(quint32 seed)
    : m_random(seed)
{
    // Plain-ASCII host names, as most are.
    static const QStringList ascii{u"news"_s, u"weather"_s, u"kernel"_s, u"recipe"_s, u"python"_s, u"football"_s,
                                   u"music"_s, u"video"_s, u"review"_s, u"laptop"_s, u"travel"_s, u"hotel"_s,
                                   u"docs"_s, u"market"_s, u"garden"_s, u"photo"_s, u"science"_s, u"space"_s,
                                   u"health"_s, u"coffee"_s, u"movie"_s, u"wiki"_s, u"shop"_s, u"mail"_s};
    // Only indexes divisible by 3 get their number in the name: i = 6 may give "newsmusic6.org",
    // while i = 7 has no number. The unnumbered names can repeat, so the pool may hold fewer than
    // 3000 distinct hosts.
    for (int i = 0; i < 3000; ++i) {
        m_sites.append(ascii.at(m_random.bounded(ascii.size())) + ascii.at(m_random.bounded(ascii.size()))
                       + (i % 3 ? QString() : QString::number(i)) + u'.'
                       + topLevelDomains().at(m_random.bounded(topLevelDomains().size())));
    }
}

QString HistorySeeder::word()
{
    const QStringList &words = vocabulary();
    return words.at(m_random.bounded(words.size()));
}

QString HistorySeeder::site()
{
    // A few sites get most of the visits.
    const int n = m_sites.size();
    const double r = m_random.generateDouble();
    // Cubing r pulls the index towards 0: with 3000 sites, r = 0.5 gives 375, so about half of the
    // picks fall on the first eighth of the list. The min keeps a rounded-up product inside the
    // list.
    return m_sites.at(std::min(n - 1, int(n * r * r * r)));
}

QList<HistoryItem> HistorySeeder::visits(qsizetype count)
{
    struct Address
    {
        QString url;
        QString title;
        QString host;
    };
    QList<Address> addresses;
    // Holds indexes into addresses, one per visit, so shuffling moves numbers and not strings.
    QList<qsizetype> order;
    order.reserve(count);
    while (order.size() < count) {
        const QString host = site();
        QString path = word().toLower();
        for (int i = m_random.bounded(3); i > 0; --i)
            path += u'/' + word().toLower();
        if (m_random.bounded(4) == 0)
            path += u"?id="_s + QString::number(m_random.bounded(100000));
        QString title = word();
        // Needs a non-empty word. It changes one UTF-16 unit, so an emoji, which starts with a
        // surrogate, stays as it is.
        title[0] = title[0].toUpper();
        for (int i = 2 + m_random.bounded(6); i > 0; --i)
            title += u' ' + word();
        title += u" - "_s + host;
        addresses.append({u"https://"_s + host + u'/' + path, title, host});
        // The second condition cuts the repeats of the last address short, so order ends with
        // exactly count entries.
        for (int v = 1 + m_random.bounded(5); v > 0 && order.size() < count; --v)
            order.append(addresses.size() - 1);
    }
    // Repeat visits spread over time, but stay near each other.
    for (qsizetype i = order.size() - 1; i > 0; --i) {
        // Walking down from the end, each position takes an entry from at most 1999 places earlier
        // and is then final. A visit can therefore move later by at most 1999 places, though
        // repeated swaps can carry it further towards the start.
        const qsizetype j = std::max<qsizetype>(0, i - m_random.bounded(2000));
        std::swap(order[i], order[j]);
    }

    QList<HistoryItem> items;
    items.reserve(count);
    QDateTime when = QDateTime::currentDateTime().addDays(-730);
    // Average gap in milliseconds: a million visits over 730 days give 63072. The inner max avoids
    // dividing by zero for an empty request, the outer one keeps the random bound below positive.
    const qint64 step = std::max<qint64>(1, 730LL * 86400 * 1000 / std::max<qsizetype>(1, count));
    for (qsizetype index : std::as_const(order)) {
        const Address &address = addresses.at(index);
        HistoryItem item;
        item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item.title = address.title;
        item.url = address.url;
        item.domain = address.host;
        item.visitTime = when;
        item.visitCount = 1;
        items.append(item);
        // The gap runs from 1 to 2 * step, about step on average, so times rise strictly and the
        // last visit lands near the present.
        when = when.addMSecs(1 + m_random.bounded(2 * step));
    }
    return items;
}

QString HistorySeeder::bookmarkUrl(qsizetype index)
{
    return u"https://bookmarks.example/page/"_s + QString::number(index);
}

// The address depends on index alone, but the title takes two draws from the generator and so
// depends on the calls made before.
Bookmark HistorySeeder::bookmark(qsizetype index)
{
    Bookmark b;
    b.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    b.title = word() + u' ' + word();
    b.url = bookmarkUrl(index);
    b.createdAt = QDateTime::currentDateTime();
    return b;
}

} // namespace nuvrela
