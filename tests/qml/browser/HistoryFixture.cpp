/*
 * Opens the application-wide database in a temporary folder and reports through readyChanged when
 * it is usable. Opening is asynchronous, so addVisit() and clear() belong after ready has become
 * true.
 */
#include "HistoryFixture.h"

#include "DatabaseError.h"
#include "LocalDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QUuid>
#include <QtQml/qqml.h>

namespace nuvrela::test {

HistoryFixture::HistoryFixture(QObject *parent)
    : QObject(parent)
{
}

HistoryFixture::~HistoryFixture()
{
    close();
}

void HistoryFixture::open()
{
    // The old database must be closed before its folder is deleted by the assignment below.
    close();
    m_dir = std::make_unique<QTemporaryDir>();
    LocalDatabase::initialize(m_dir->path()).then(this, [this](const QFuture<OpenReport> &done) {
        // Taking the future itself lets this run after a failure too, which shows as a future
        // without a result.
        if (done.resultCount() < 1)
            m_error = QStringLiteral("could not open the test database");
        m_ready = m_error.isEmpty();
        Q_EMIT readyChanged();
    });
}

void HistoryFixture::addVisit(const QString &title, const QString &url, int secondsAgo)
{
    HistoryItem item;
    item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.title = title;
    item.url = url;
    item.visitTime = QDateTime::currentDateTime().addSecs(-secondsAgo);
    item.domain = QUrl(url).host();
    // Stored before the test goes on: a query made right after must see it.
    LocalDatabase::db().putHistoryItem(std::move(item)).waitForFinished();
}

void HistoryFixture::clear()
{
    LocalDatabase::db().clearHistory();
}

void HistoryFixture::close()
{
    // Also covers a database that is initialised while m_ready is still false.
    if (m_ready || LocalDatabase::isInitialized())
        LocalDatabase::resetForTesting();
    m_ready = false;
    Q_EMIT readyChanged();
}

static void registerHistoryFixture()
{
    qmlRegisterType<HistoryFixture>("Nuvrela.TestSupport", 1, 0, "HistoryFixture");
}
// Runs when the application object is constructed, ahead of any test file that imports the type.
Q_COREAPP_STARTUP_FUNCTION(registerHistoryFixture)

} // namespace nuvrela::test
