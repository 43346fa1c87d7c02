/*
 * Gives each test a program state of its own around a temporary folder. The constructor closes
 * leftover windows, points the shared code:: values at the folder with their start values and pins
 * the date, and the destructor closes windows and clears the date again. The static helpers work
 * on the file named by code::fGlobalDB, so they need createDatabase(), or a program that opened
 * its database, to have run first. makeReadOnly() rewrites two fields of the SQLite file header in
 * place.
 */
#include "TestEnvironment.h"

#include "platform/Clock.h"
#include "platform/Code.h"
#include "platform/SqlConnection.h"
#include "store/TrackerDatabase.h"

#include <QApplication>
#include <QDataStream>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

TestEnvironment::TestEnvironment()
{
    // Windows from an earlier test are closed before the shared values are reset, so the test
    // starts with no top-level window.
    closeAllWindows();
    code::AppDataFolder = m_dir.path();
    code::fGlobalDB.clear();
    code::FirstRun = false;
    code::HintCounter = 0;
    code::MainOpen = false;
    code::Hint1Open = false;
    code::Hint2Open = false;
    Clock::setFixedDate(QDate(2013, 3, 5));
}

TestEnvironment::~TestEnvironment()
{
    closeAllWindows();
    Clock::setFixedDate(std::nullopt);
}

QString TestEnvironment::databaseFile() const
{
    return QDir(m_dir.path()).filePath(TrackerDatabase::kFileName);
}

void TestEnvironment::createDatabase()
{
    QVERIFY(TrackerDatabase::OpenDB() == TrackerDatabase::OpenResult::Opened);
    // Reset again after OpenDB(), since the constructor's values are not what the database's first
    // opening leaves behind.
    code::FirstRun = false;
    code::HintCounter = 0;
}

void TestEnvironment::execute(const QStringList &statements)
{
    SqlConnection db;
    // A connection of its own on the same file; if a QVERIFY fails, the helper returns before
    // commit() and the earlier statements are not kept.
    db.setDatabaseFile(code::fGlobalDB);
    QVERIFY(db.databaseConnect());
    for (const QString &statement : statements)
        QVERIFY2(db.execute(statement), qPrintable(db.errorMessage()));
    QVERIFY(db.commit());
}

RecordSet TestEnvironment::select(const QString &sql)
{
    SqlConnection db;
    db.setDatabaseFile(code::fGlobalDB);
    if (!db.databaseConnect())
        return {};
    // A failed connection or query gives an empty RecordSet, the same as a query that matches no
    // rows.
    return db.select(sql).value_or(RecordSet());
}

void TestEnvironment::makeReadOnly(const QString &file)
{
    QFile database(file);
    QVERIFY(database.open(QIODevice::ReadWrite));
    // Byte 18 of the header is the file format's write version; above 2, SQLite only reads.
    QVERIFY(database.seek(18));
    QVERIFY(database.putChar(3));
    // The change counter moves too, so that connections already open read the header anew.
    QVERIFY(database.seek(24));
    // QDataStream reads and writes big-endian by default, the byte order SQLite uses for its
    // header fields.
    QDataStream counter(&database);
    quint32 changes = 0;
    counter >> changes;
    QVERIFY(database.seek(24));
    // The counter is written back one higher at the same offset, e.g. 7 becomes 8.
    counter << changes + 1;
    QCOMPARE(counter.status(), QDataStream::Ok);
}

void TestEnvironment::closeAllWindows()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isWindow())
            window->close();
    }
    // Let windows that delete themselves on close go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
