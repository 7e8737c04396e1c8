#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>

namespace nuvrela::test {

// A real local database in a temporary folder for the view tests, which
// fill its history with visits.
class HistoryFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(QString error READ error NOTIFY readyChanged)

public:
    explicit HistoryFixture(QObject *parent = nullptr);
    ~HistoryFixture() override;

    // Opens the application-wide database in a fresh folder.
    Q_INVOKABLE void open();
    // Stores a visit made `secondsAgo` seconds before now. Writes run in
    // call order, so a query started afterwards sees it.
    Q_INVOKABLE void addVisit(const QString &title, const QString &url, int secondsAgo);
    Q_INVOKABLE void clear();
    // Closes the database: later queries find none.
    Q_INVOKABLE void close();

    bool isReady() const { return m_ready; }
    QString error() const { return m_error; }

Q_SIGNALS:
    void readyChanged();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_ready = false;
    QString m_error;
};

} // namespace nuvrela::test
