// Child process of the crash-safety test: stores history records one after
// another and prints each uuid once its write has committed. The parent kills
// it at a random moment and checks the file.
#include "DatabaseError.h"
#include "HistoryItem.h"
#include "LocalDatabase.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QUuid>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace nuvrela;

namespace {

void writeNext(QCoreApplication *app)
{
    HistoryItem item;
    item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Long titles make each commit span several pages.
    item.title = u"Visit "_s + item.uuid + QString(1500 + QRandomGenerator::global()->bounded(3000), u'ä');
    item.url = u"https://crash.example/"_s + item.uuid;
    item.domain = u"crash.example"_s;
    item.visitTime = QDateTime::currentDateTime();
    LocalDatabase::db().putHistoryItem(item).then(app, [app](const HistoryItem &stored) {
        std::printf("%s\n", stored.uuid.toLatin1().constData());
        std::fflush(stdout);
        writeNext(app);
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    LocalDatabase::initialize(QString::fromLocal8Bit(argv[1]))
        .then(&app, [&app](const OpenReport &) {
            // Two writes in flight keep the worker busy while results are printed.
            writeNext(&app);
            writeNext(&app);
        })
        .onFailed(&app, [](const DatabaseError &error) {
            std::fprintf(stderr, "open failed: %s\n", error.what());
            QCoreApplication::exit(1);
        });
    return app.exec();
}
