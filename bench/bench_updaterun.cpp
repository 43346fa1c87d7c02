// An update run over a category of 1,000 sites against a local server that answers at once,
// beside the floor: 1,000 sequential GETs to the same server with a bare QNetworkAccessManager
// loop, plus 1,000 committed single-row inserts.

#include "BenchSupport.h"
#include "RankReplies.h"
#include "ScriptedHttpServer.h"
#include "app/Code.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListView.h"
#include "platform/Clock.h"
#include "platform/Endpoints.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>

namespace
{
constexpr int kSites = 1000;

void addCategory(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    bench::exec(db, "BEGIN");
    bench::exec(db, "Insert into Category (ID, Name, LastUpdate) values (6, 'Big', '2013-03-04')");
    for (int i = 0; i < kSites; ++i) {
        const QByteArray id = QByteArray::number(1000 + i);
        bench::exec(db, "Insert into Site (ID, Name, URL, LastUpdate, CategoryID) values (" + id +
                            ", 'Site " + id + "', 'https://site" + id +
                            ".example/', '2013-03-04', 6)");
        bench::exec(db, "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-04', " +
                            QByteArray::number(5000 + i * 3) + ", 0, " + id + ")");
    }
    bench::exec(db, "COMMIT");
    sqlite3_close(db);
}

double floorMs(ScriptedHttpServer &server, const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    QNetworkAccessManager manager;
    sqlite3 *db = nullptr;
    sqlite3_open(QDir(folder).filePath(QStringLiteral("floor.sqlite")).toUtf8().constData(), &db);
    bench::exec(db, "CREATE TABLE Log (ID integer PRIMARY KEY,LogDate varchar,Rank integer,MyDelta "
                    "integer,SiteID integer)");
    for (int i = 0; i < kSites; ++i) {
        const QString url =
            server.base() +
            QStringLiteral("/data?cli=10&url=https://site%1.example/").arg(1000 + i);
        QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(url)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->readAll();
        reply->deleteLater();
        bench::exec(db, "BEGIN");
        bench::exec(
            db,
            "Insert into Log (LogDate, Rank, MyDelta, SiteID) values ('2013-03-05', 100, 0, 1)");
        bench::exec(db, "COMMIT");
    }
    sqlite3_close(db);
    return timer.nsecsElapsed() / 1e6;
}

double runMs(const QString &folder, long *peakGrowth)
{
    code::AppDataFolder = folder;
    Main *main = SingleInstance<Main>::get();
    main->pmCategory()->setCurrentIndex(main->pmCategory()->findText(QStringLiteral("Big")));
    const long before = bench::peakKiB();
    QElapsedTimer timer;
    timer.start();
    main->pbUpdate()->click();
    while (!main->SiteList()->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = timer.nsecsElapsed() / 1e6;
    *peakGrowth = bench::peakKiB() - before;
    main->close();
    return ms;
}
} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    Clock::setFixedDate(QDate(2013, 3, 5));
    addCategory(bench::createTrackerDatabase(folder.path()));

    ScriptedHttpServer server;
    server.setScript([](const QByteArray &target) {
        return std::optional<ScriptedHttpServer::Reply>(
            {200, "text/xml",
             RankReplies::known("site" + target.right(12).left(4) + ".example",
                                4000 + (qHash(target) % 3000))});
    });
    Endpoints::setRankService(server.base());

    const double floor = floorMs(server, folder.path());
    long growth = 0;
    const double run = runMs(folder.path(), &growth);
    std::printf("floor      %8.1f ms  %6.3f ms per site\n", floor, floor / kSites);
    std::printf("update run %8.1f ms  %6.3f ms per site  (%.2f x floor)\n", run, run / kSites,
                run / floor);
    std::printf("peak memory %ld KiB, grown by %ld KiB during the run\n", bench::peakKiB(), growth);
    return 0;
}
