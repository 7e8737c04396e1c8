/*
 * Keeps the user's permission answers per site and a record of which tab is using which capture
 * device, both in memory only. Origins are first reduced to a site text by siteOf(), and that text
 * is the key for answers and the label shown to the user. Camera and microphone together are never
 * stored as a kind of their own: they are split when written and combined again when read. Changes
 * to the record of use are announced through usageChanged(), after which usage() builds a fresh
 * map for QML.
 */
#include "SitePermissions.h"
#include "QmlSingletons.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {
// A page's origin is outside input: a host that long is cut, not shown whole.
constexpr int maxSiteLength = 80;

// The combined kind has no name here and gives an empty string, as do kinds that hold no device.
// The words serve twice: inside the sentence of usageText() and as the `kinds` entries of usage().
QString captureName(SitePermissions::Kind kind)
{
    switch (kind) {
    case SitePermissions::Kind::Camera:
        return u"camera"_s;
    case SitePermissions::Kind::Microphone:
        return u"microphone"_s;
    case SitePermissions::Kind::ScreenShare:
        return u"screen"_s;
    default:
        return {};
    }
}
} // namespace

SitePermissions::SitePermissions(QObject *parent)
    : QObject(parent)
{}

SitePermissions *SitePermissions::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<SitePermissions>(engine);
}

QString SitePermissions::siteOf(const QUrl &origin)
{
    // EncodeUnicode gives the ASCII form of an international host, so "bücher.example" becomes
    // "xn--bcher-kva.example" and letters that merely look alike stay distinguishable.
    const QString host = origin.host(QUrl::EncodeUnicode);
    if (host.isEmpty())
        return {};
    // QUrl returns an IPv6 host without brackets; they are put back so a port can follow
    // unambiguously, as in "[::1]:8080".
    QString site = host.contains(u':') ? u'[' + host + u']' : host;
    const int port = origin.port();
    const int usual = origin.scheme() == u"https"_s ? 443 : origin.scheme() == u"http"_s ? 80 : -1;
    if (port >= 0 && port != usual)
        site += u':' + QString::number(port);
    if (site.size() > maxSiteLength)
        site = site.left(maxSiteLength - 1) + u'\u2026';
    return site;
}

QString SitePermissions::promptText(const QUrl &origin, Kind kind)
{
    QString what;
    switch (kind) {
    case Kind::Camera:
        what = tr("use your camera");
        break;
    case Kind::Microphone:
        what = tr("use your microphone");
        break;
    case Kind::CameraAndMicrophone:
        what = tr("use your camera and microphone");
        break;
    case Kind::ScreenShare:
        what = tr("share your screen");
        break;
    case Kind::Location:
        what = tr("know your location");
        break;
    case Kind::Notifications:
        what = tr("show notifications");
        break;
    case Kind::ClipboardRead:
        what = tr("see text and images copied to the clipboard");
        break;
    case Kind::PointerLock:
        what = tr("lock and hide your mouse pointer");
        break;
    case Kind::PersistentStorage:
        what = tr("store data on this device permanently");
        break;
    }
    // Both values go into one arg() call, so a "%2" inside the site text would not be replaced in
    // turn.
    return tr("%1 wants to %2").arg(siteOf(origin), what);
}

// Names are kept once each, in the order given; kinds without a name are skipped, and the text is
// empty when none is left.
QString SitePermissions::usageText(const QString &site, const QList<Kind> &kinds)
{
    QStringList names;
    for (Kind kind : kinds) {
        const QString name = captureName(kind);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    if (names.isEmpty())
        return {};
    // The last name is taken off to be joined with "and": camera, microphone and screen become
    // "camera, microphone and screen", and a single name stands alone.
    QString list = names.takeLast();
    if (!names.isEmpty())
        list = names.join(u", "_s) + tr(" and ") + list;
    return tr("%1 is using your %2").arg(site, list);
}

bool SitePermissions::isCapture(Kind kind)
{
    return kind == Kind::Camera || kind == Kind::Microphone || kind == Kind::CameraAndMicrophone ||
           kind == Kind::ScreenShare;
}

// The space ends the site part, which resetSite() relies on to find a site's entries.
QString SitePermissions::key(const QString &site, Kind kind)
{
    return site + u' ' + QString::number(int(kind));
}

SitePermissions::Answer SitePermissions::single(const QString &site, Kind kind) const
{
    // A missing entry has to be told from a stored `false`: the first means ask, the second means
    // blocked.
    const auto found = m_answers.constFind(key(site, kind));
    if (found == m_answers.constEnd())
        return Answer::Ask;
    return *found ? Answer::Allow : Answer::Block;
}

SitePermissions::Answer SitePermissions::answerFor(const QUrl &origin, Kind kind) const
{
    const QString site = siteOf(origin);
    // A page without a host of its own (a data: or file: page) is asked
    // every time: there is no site to keep the answer for.
    if (site.isEmpty())
        return Answer::Ask;
    if (kind != Kind::CameraAndMicrophone)
        return single(site, kind);
    // Block is tested first, so one refusal outweighs the other device's permission. Camera
    // allowed and microphone not yet answered gives Ask.
    const Answer camera = single(site, Kind::Camera);
    const Answer microphone = single(site, Kind::Microphone);
    if (camera == Answer::Block || microphone == Answer::Block)
        return Answer::Block;
    if (camera == Answer::Allow && microphone == Answer::Allow)
        return Answer::Allow;
    return Answer::Ask;
}

// A later answer replaces the earlier one. An answer to the combined question therefore overwrites
// separate answers for both devices.
void SitePermissions::remember(const QUrl &origin, Kind kind, bool allowed)
{
    const QString site = siteOf(origin);
    if (site.isEmpty())
        return;
    if (kind == Kind::CameraAndMicrophone) {
        m_answers.insert(key(site, Kind::Camera), allowed);
        m_answers.insert(key(site, Kind::Microphone), allowed);
    } else {
        m_answers.insert(key(site, kind), allowed);
    }
}

// `site` must be spelled as siteOf() returns it, because it is compared as it stands.
void SitePermissions::resetSite(const QString &site)
{
    if (site.isEmpty())
        return;
    // With the trailing space, resetting "example.com" leaves the entries of "example.com:8080"
    // alone.
    const QString prefix = site + u' ';
    for (auto it = m_answers.begin(); it != m_answers.end();) {
        if (it.key().startsWith(prefix))
            it = m_answers.erase(it);
        else
            ++it;
    }
    bool changed = false;
    for (auto it = m_inUse.begin(); it != m_inUse.end();) {
        if (it->site == site) {
            it = m_inUse.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        Q_EMIT usageChanged();
    // Sent even when nothing was in use, and last, so receivers already find the answers and the
    // usage cleared.
    Q_EMIT siteReset(site);
}

void SitePermissions::startUsing(const QString &tabId, const QUrl &origin, Kind kind)
{
    if (!isCapture(kind) || tabId.isEmpty())
        return;
    const QString site = siteOf(origin);
    // Creates the entry when the tab has none, which is why unsuitable calls return before this
    // line. A tab that has moved to another site starts with an empty list, so the old site's
    // devices are not shown under the new name.
    Use &use = m_inUse[tabId];
    if (use.site != site)
        use = Use{site, {}};
    // Split because captureName() has no word for the combined kind, and so that a camera already
    // listed is not listed twice.
    const QList<Kind> added =
        kind == Kind::CameraAndMicrophone ? QList<Kind>{Kind::Camera, Kind::Microphone} : QList<Kind>{kind};
    for (Kind one : added) {
        if (!use.kinds.contains(one))
            use.kinds.append(one);
    }
    Q_EMIT usageChanged();
}

void SitePermissions::stopUsing(const QString &tabId)
{
    if (m_inUse.remove(tabId) > 0)
        Q_EMIT usageChanged();
}

// Returns a copy built on each call; holding on to it does not follow later changes.
QVariantMap SitePermissions::usage() const
{
    QVariantMap map;
    for (auto it = m_inUse.constBegin(); it != m_inUse.constEnd(); ++it) {
        QStringList kinds;
        for (Kind kind : it->kinds)
            kinds.append(captureName(kind));
        map.insert(
            it.key(),
            QVariantMap{{u"site"_s, it->site}, {u"kinds"_s, kinds}, {u"text"_s, usageText(it->site, it->kinds)}});
    }
    return map;
}

} // namespace nuvrela
