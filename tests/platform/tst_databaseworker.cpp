/*
 * Runs DatabaseWorker against a fresh test database for each test. A work function gets a
 * SqlConnection and a progress callback and runs on another thread, and its result arrives in the
 * finished signal, whose first argument tells whether it succeeded. The tests check that committed
 * work is kept and reports its progress, and that cancelling, destroying the worker or a failing
 * statement leaves the database as it was. They also check that a second start is refused while
 * one runs, and that a cancel reaches work still waiting for another connection's write lock.
 */
#include "TestEnvironment.h"
#include "platform/DatabaseWorker.h"
#include "platform/RecordSet.h"
#include "platform/SqlConnection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace
{
// A statement that would run for hours: only an interruption ends it.
const QString kEndless =
    QStringLiteral("With n(i) As (Select 1 Union All Select i + 1 From n) Select count(*) From n");
} // namespace

// Work on the database runs on a thread of its own and ends committed or rolled back whole.
class TestDatabaseWorker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void committedWorkReportsProgress();
    void stoppedWorkIsRolledBack_data();
    void stoppedWorkIsRolledBack();
    void oneWorkAtATime();
    void cancelledWhileWaitingForALock();

private:
    static qint64 categories();
    std::unique_ptr<TestEnvironment> m_env;
};

// Each test gets its own TestEnvironment with a new database, and cleanup drops it, so no file or
// connection carries over between tests.
void TestDatabaseWorker::init()
{
    m_env = std::make_unique<TestEnvironment>();
    m_env->createDatabase();
}

void TestDatabaseWorker::cleanup()
{
    m_env.reset();
}

// Counts rows through TestEnvironment's own connection, not the worker's; the fresh database holds
// 5, so 6 means exactly one insert was committed.
qint64 TestDatabaseWorker::categories()
{
    return TestEnvironment::select(QStringLiteral("Select count(*) from Category")).integer(0, 0);
}

void TestDatabaseWorker::committedWorkReportsProgress()
{
    DatabaseWorker worker;
    QSignalSpy progress(&worker, &DatabaseWorker::progress);
    QSignalSpy finished(&worker, &DatabaseWorker::finished);
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    Qt::HANDLE workThread = nullptr;
    // start returns true when the work is accepted; the lambda captures by reference, so
    // workThread is written on the worker's thread and read here only after finished has arrived.
    QVERIFY(worker.start(
        m_env->databaseFile(), [&](SqlConnection &db, const DatabaseWorker::Progress &report) {
            workThread = QThread::currentThreadId();
            return db.beginWrite() &&
                   db.execute(QStringLiteral("Insert into Category (Name) values ('Added')")) &&
                   report(1, 2) && report(2, 2) && db.commit();
        }));
    QVERIFY(worker.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
    QVERIFY(!worker.isRunning());
    QCOMPARE(finished.constFirst().at(0).toBool(), true);
    QVERIFY(workThread != mainThread);
    // The two reports may still be arriving after finished, so their count is awaited rather than
    // read at once.
    QTRY_COMPARE(progress.size(), 2);
    QCOMPARE(progress.at(1), (QVariantList{2, 2}));
    QCOMPARE(categories(), 6);
}

void TestDatabaseWorker::stoppedWorkIsRolledBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancelled in a long statement") << "cancel";
    QTest::newRow("abandoned by a quit") << "abandon";
    QTest::newRow("a statement fails") << "fail";
}

void TestDatabaseWorker::stoppedWorkIsRolledBack()
{
    QFETCH(QString, how);
    auto worker = std::make_unique<DatabaseWorker>();
    QSignalSpy progress(worker.get(), &DatabaseWorker::progress);
    QSignalSpy finished(worker.get(), &DatabaseWorker::finished);
    QVERIFY(worker->start(
        m_env->databaseFile(), [&](SqlConnection &db, const DatabaseWorker::Progress &report) {
            if (!db.beginWrite() ||
                !db.execute(QStringLiteral("Insert into Category (Name) values ('Half')")) ||
                !report(1, 2))
                return false;
            if (how == "fail")
                return db.execute(QStringLiteral("Insert into Nowhere values (1)"));
            return db.select(kEndless).has_value() && db.commit();
        }));
    // Waiting for the first report makes sure the row is inserted and the write transaction is
    // open before the worker is stopped.
    QVERIFY(progress.wait(30000));
    if (how == "cancel")
        worker->cancel();
    else if (how == "abandon")
        worker.reset();
    // After a reset the worker and the spies' source are gone, so for an abandoned worker only the
    // row count shows the rollback.
    if (worker) {
        // Work that fails at once may have finished while the progress was awaited.
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 30000);
        QCOMPARE(finished.constFirst().at(0).toBool(), false);
        if (how == "fail")
            QVERIFY(finished.constFirst().at(1).toString().contains("Nowhere"));
    }
    QCOMPARE(categories(), 5);
    // The file is free again: the rolled-back work holds no lock.
    TestEnvironment::execute({"Insert into Category (Name) values ('After')"});
    QCOMPARE(categories(), 6);
}

void TestDatabaseWorker::oneWorkAtATime()
{
    DatabaseWorker worker;
    QSignalSpy finished(&worker, &DatabaseWorker::finished);
    const auto endless = [](SqlConnection &db, const DatabaseWorker::Progress &) {
        return db.select(kEndless).has_value();
    };
    QVERIFY(worker.start(m_env->databaseFile(), endless));
    // A second start while the first work runs is refused, and the refused start must not add a
    // finished signal of its own.
    QVERIFY(!worker.start(m_env->databaseFile(), endless));
    worker.cancel();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!worker.isRunning());
}

void TestDatabaseWorker::cancelledWhileWaitingForALock()
{
    // Another program holds the write lock far longer than the work would wait.
    SqlConnection other;
    other.setDatabaseFile(m_env->databaseFile());
    QVERIFY(other.databaseConnect());
    QVERIFY(other.beginWrite());
    // The work's connection, made on its own thread whenever that starts, waits a minute.
    constexpr int kLockWait = 60000;
    // Set before start, so the connection the worker opens waits up to a minute for the lock; the
    // guard sets it back to 5000 ms whatever the outcome.
    SqlConnection::setDefaultBusyTimeout(kLockWait);
    const auto restore = qScopeGuard([] { SqlConnection::setDefaultBusyTimeout(5000); });
    DatabaseWorker worker;
    QSignalSpy finished(&worker, &DatabaseWorker::finished);
    QVERIFY(worker.start(m_env->databaseFile(),
                         [](SqlConnection &db, const DatabaseWorker::Progress &) {
                             return db.beginWrite() && db.commit();
                         }));
    // Gives the work time to reach beginWrite and block on the lock, so the cancel has to
    // interrupt that wait.
    QTest::qWait(100);
    QElapsedTimer cancelled;
    cancelled.start();
    worker.cancel();
    // Well under the wait, however loaded the machine.
    QVERIFY(finished.wait(kLockWait / 3));
    QVERIFY(cancelled.elapsed() < kLockWait / 3);
    QCOMPARE(finished.constFirst().at(0).toBool(), false);
    // The other lock is released only after the checks, so the work cannot have ended by getting
    // it.
    other.rollback();
}

TALLYHAWK_TEST_MAIN(TestDatabaseWorker)
#include "tst_databaseworker.moc"
