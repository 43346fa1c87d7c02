#include "platform/RunningCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestRunningCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverName_data();
    void serverName();
    void secondStartReachesTheFirst();
    void staleSocketIsReplaced();
    void startsTakeTurns();
};

void TestRunningCopy::serverName_data()
{
    QTest::addColumn<QString>("other"); // relative to a fresh folder
    QTest::addColumn<bool>("same");
    QTest::newRow("same folder") << "." << true;
    QTest::newRow("another spelling") << "sub/.." << true;
    QTest::newRow("another folder") << "sub" << false;
}

void TestRunningCopy::serverName()
{
    QFETCH(QString, other);
    QFETCH(bool, same);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString name = RunningCopy::serverName(dir.path());
    QCOMPARE(RunningCopy::serverName(dir.path() + '/' + other) == name, same);
    QVERIFY(name.startsWith("tallyhawk-"));
}

void TestRunningCopy::secondStartReachesTheFirst()
{
    QTemporaryDir dir, otherDir;
    RunningCopy first(dir.path());
    QVERIFY(!first.askRunningCopyToFront());
    QVERIFY(first.listen());
    QSignalSpy front(&first, &RunningCopy::frontRequested);
    // A start on another folder is a copy of its own.
    QVERIFY(!RunningCopy(otherDir.path()).askRunningCopyToFront());
    RunningCopy second(dir.path());
    QVERIFY(second.askRunningCopyToFront());
    QVERIFY(front.wait(10000));
    // Every later start is answered.
    QVERIFY(RunningCopy(dir.path()).askRunningCopyToFront());
    QTRY_COMPARE_WITH_TIMEOUT(front.count(), 2, 10000);
}

void TestRunningCopy::staleSocketIsReplaced()
{
    QTemporaryDir dir;
    // What a copy that crashed leaves: the socket's name taken, nobody answering.
    QFile stale(QDir::tempPath() + '/' + RunningCopy::serverName(dir.path()));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    RunningCopy copy(dir.path());
    QVERIFY(!copy.askRunningCopyToFront());
    QVERIFY(copy.listen());
    QSignalSpy front(&copy, &RunningCopy::frontRequested);
    QVERIFY(RunningCopy(dir.path()).askRunningCopyToFront());
    QVERIFY(front.wait(10000));
}

void TestRunningCopy::startsTakeTurns()
{
    QTemporaryDir dir;
    RunningCopy first(dir.path());
    QVERIFY(first.claim());
    QSignalSpy front(&first, &RunningCopy::frontRequested);
    RunningCopy second(dir.path());
    QVERIFY(!second.claim());
    QVERIFY(front.wait(10000));
}

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_runningcopy.moc"
