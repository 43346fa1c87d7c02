#include "platform/RunningCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

class TestRunningCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serverName_data();
    void serverName();
    void secondStartReachesTheFirst();
    void quittingCopyHandsOver();
    void staleSocketIsReplaced();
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

namespace
{

// A running copy in a thread of its own, answering as another process would while the test's
// thread waits in a start.
class HostedCopy
{
public:
    explicit HostedCopy(const QString &folder) : m_copy(new RunningCopy(folder))
    {
        m_copy->moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::finished, m_copy, &QObject::deleteLater);
        QObject::connect(m_copy, &RunningCopy::frontRequested, m_copy, [this] { ++m_fronts; });
        m_thread.start();
    }
    ~HostedCopy()
    {
        m_thread.quit();
        m_thread.wait();
    }
    bool claim() { return call(&RunningCopy::claim); }
    bool listen() { return call(&RunningCopy::listen); }
    void close()
    {
        QMetaObject::invokeMethod(m_copy, &RunningCopy::close, Qt::BlockingQueuedConnection);
    }
    int fronts() const { return m_fronts; }

private:
    bool call(bool (RunningCopy::*method)())
    {
        bool result = false;
        QMetaObject::invokeMethod(
            m_copy, [&] { result = (m_copy->*method)(); }, Qt::BlockingQueuedConnection);
        return result;
    }

    QThread m_thread;
    RunningCopy *m_copy; // lives in m_thread, deleted when it ends
    std::atomic<int> m_fronts = 0;
};

} // namespace

void TestRunningCopy::secondStartReachesTheFirst()
{
    QTemporaryDir dir, otherDir;
    HostedCopy first(dir.path());
    QVERIFY(first.claim());
    // A start on another folder is a copy of its own.
    QVERIFY(!RunningCopy(otherDir.path()).askRunningCopyToFront());
    RunningCopy second(dir.path());
    QVERIFY(second.askRunningCopyToFront());
    QCOMPARE(first.fronts(), 1);
    // Every later start is answered.
    QVERIFY(!RunningCopy(dir.path()).claim());
    QCOMPARE(first.fronts(), 2);
}

void TestRunningCopy::quittingCopyHandsOver()
{
    QTemporaryDir dir;
    HostedCopy first(dir.path());
    QVERIFY(first.claim());
    first.close();
    HostedCopy second(dir.path());
    QVERIFY(second.claim());
    QCOMPARE(first.fronts(), 0);
    // The new running copy answers the starts after it.
    QVERIFY(!RunningCopy(dir.path()).claim());
    QCOMPARE(second.fronts(), 1);
}

void TestRunningCopy::staleSocketIsReplaced()
{
    QTemporaryDir dir;
    // What a copy that crashed leaves: the socket's name taken, nobody answering.
    QFile stale(QDir::tempPath() + '/' + RunningCopy::serverName(dir.path()));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    HostedCopy copy(dir.path());
    QVERIFY(copy.claim());
    QVERIFY(RunningCopy(dir.path()).askRunningCopyToFront());
    QCOMPARE(copy.fronts(), 1);
}

QTEST_GUILESS_MAIN(TestRunningCopy)
#include "tst_runningcopy.moc"
