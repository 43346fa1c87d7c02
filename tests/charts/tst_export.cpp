/*
 * Tests the Export menu command: with a site selected, it asks the platform for a save path and
 * writes one tab-separated date and rank line per logged day. init builds a fresh AppFixture
 * seeded with the history fixture, and cleanup destroys it, so files and messages never carry over
 * from one test to the next. Each test first tells the scripted platform what the save dialog will
 * answer and which messages to expect. It then reads back the written file, the recorded messages
 * and the folder listing. The last test checks that charting and exporting don't leave rows in the
 * main window's shared date and rank arrays for each other.
 */
#include "AppFixture.h"
#include "HistoryFixture.h"
#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "menus/MenuBar.h"
#include "platform/Endpoints.h"
#include "platform/HttpClient.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <sys/fsuid.h>
#include <unistd.h>

namespace
{
// Returns a marker text instead of an empty array when the file can't be opened. A missing file
// then fails with a readable value rather than looking like an empty export.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// While it lives, files are opened with the permissions of an unprivileged user, so that a
// read-only folder refuses writes even when the tests run as root.
class UnprivilegedFiles
{
public:
    UnprivilegedFiles()
    {
        // Only a process whose effective user is root switches its filesystem user; any other user
        // already gets ordinary permission checks.
        if (geteuid() == 0)
            setfsuid(65534);
    }
    ~UnprivilegedFiles()
    {
        // Switches the filesystem user back to root so the test can undo the permissions it set.
        if (geteuid() == 0)
            setfsuid(0);
    }
    // Not copyable, so exactly one object restores the filesystem user.
    UnprivilegedFiles(const UnprivilegedFiles &) = delete;
    UnprivilegedFiles &operator=(const UnprivilegedFiles &) = delete;
};
} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void oneLinePerObservation();
    void nothingToExport_data();
    void nothingToExport();
    void cancelledDialogWritesNothing();
    void exportingTwiceReplaces();
    void unwritableFolderKeepsTheOldFile();
    void chartAndExportStartFromEmptyArrays();

private:
    void exportSite(const char *siteId);
    // Joins name onto the test environment's folder.
    QString path(const QString &name) const { return QDir(m_env->folder()).filePath(name); }

    std::unique_ptr<AppFixture> m_fixture;
    TestEnvironment *m_env = nullptr;
    ScriptedPlatform *m_platform = nullptr;
    Main *m_main = nullptr;
};

void TestExport::init()
{
    m_fixture = std::make_unique<AppFixture>();
    m_platform = m_fixture->platform();
    m_env = m_fixture->environment();
    HistoryFixture::insert();
    m_main = HistoryFixture::open();
}

void TestExport::cleanup()
{
    m_main = nullptr;
    m_fixture.reset();
}

void TestExport::exportSite(const char *siteId)
{
    HistoryFixture::select(m_main, siteId);
    // dispatch returns whether the menu command ran. Callers read the written file straight
    // afterwards with no wait.
    QVERIFY(m_main->menuBar1()->dispatch(QStringLiteral("mExport"), m_main));
}

void TestExport::oneLinePerObservation()
{
    m_platform->answerSave(path("two.txt"));
    exportSite(HistoryFixture::kTwoDays);
    // Exactly one save dialog was requested, of the text type, proposing the fixed file name.
    QCOMPARE(m_platform->saveTypes, QStringList{"text"});
    QCOMPARE(m_platform->saveProposals, QStringList{"Tallyhawk.txt"});
    // Each line is the date, a tab and the rank, with no thousands separators.
    QCOMPARE(contents(path("two.txt")), QByteArray("2013-03-04\t1234\n2013-03-05\t1201\n"));

    // No grouping and NULL as 0, in logging order.
    m_platform->answerSave(path("year.txt"));
    exportSite(HistoryFixture::kYearEnd);
    QCOMPARE(contents(path("year.txt")),
             QByteArray("2012-12-30\t20000\n2012-12-31\t1234567\n2013-01-01\t950\n"
                        "2013-01-02\t0\n"));
    QVERIFY(m_platform->messages.isEmpty());
    // After exporting, the main window's date and rank arrays are empty, so a later chart starts
    // from nothing.
    QVERIFY(m_main->dateArray().isEmpty());
    QVERIFY(m_main->rankArray().isEmpty());
}

void TestExport::nothingToExport_data()
{
    QTest::addColumn<QString>("siteId");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing logged")
        << HistoryFixture::kNever << "Please click on a site that has some historical data.";
    // A single logged day still counts as nothing to export, and gets its own message, different
    // from the one for no rows.
    QTest::newRow("one day") << HistoryFixture::kOnce << "No data to export.";
}

void TestExport::nothingToExport()
{
    QFETCH(QString, siteId);
    QFETCH(QString, message);
    m_platform->expectMessage(message);
    exportSite(qPrintable(siteId));
    QCOMPARE(m_platform->messages, QStringList{message});
    QVERIFY(m_platform->saveTypes.isEmpty());
    // Only the database file is in the folder, because no save dialog was shown and no file was
    // written.
    QCOMPARE(QDir(m_env->folder()).entryList(QDir::Files), QStringList{"Tallyhawk.sqlite"});
}

void TestExport::cancelledDialogWritesNothing()
{
    // An empty answer is how the save dialog reports a cancel; the export then writes nothing and
    // shows no message.
    m_platform->answerSave(QString());
    exportSite(HistoryFixture::kTwoDays);
    QCOMPARE(m_platform->saveTypes.size(), 1);
    QVERIFY(m_platform->messages.isEmpty());
    QCOMPARE(QDir(m_env->folder()).entryList(QDir::Files), QStringList{"Tallyhawk.sqlite"});
}

void TestExport::exportingTwiceReplaces()
{
    m_platform->answerSave(path("out.txt"));
    exportSite(HistoryFixture::kThreeDays);
    QCOMPARE(contents(path("out.txt")),
             QByteArray("2013-03-03\t100\n2013-03-04\t120\n2013-03-05\t90\n"));
    // The second export goes to the same path. Its two-line result must replace the file entirely,
    // leaving nothing of the first export's third line.
    m_platform->answerSave(path("out.txt"));
    exportSite(HistoryFixture::kTwoDays);
    QCOMPARE(contents(path("out.txt")), QByteArray("2013-03-04\t1234\n2013-03-05\t1201\n"));
}

void TestExport::unwritableFolderKeepsTheOldFile()
{
    // Builds a folder that the export can't write in and that holds an older export. The test then
    // checks that a failed write leaves that file untouched and leaves nothing beside it.
    const QString folder = path("locked");
    QVERIFY(QDir(m_env->folder()).mkdir("locked"));
    const QString file = QDir(folder).filePath("Tallyhawk.txt");
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the old export\n");
    }
    // Others may enter the environment folder but not change it, so the unprivileged filesystem
    // user can still reach the locked folder.
    QVERIFY(QFile::setPermissions(m_env->folder(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther));
    // No one has write permission on the locked folder, so no entry can be created, renamed or
    // removed in it.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                              QFile::ExeOther));
    // The old file itself stays writable by others. The expected failure and the untouched
    // contents therefore come from the folder's missing write permission, not from the file's.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther |
                                            QFile::WriteOther));

    m_platform->answerSave(file);
    // The message names the path, then gives the system's error text after a blank line.
    m_platform->expectMessage("Couldn't write the file " + file + ".\n\nPermission denied");
    {
        // Limited to the export alone, so the permission changes below run with the test's own
        // rights.
        const UnprivilegedFiles asUser;
        exportSite(HistoryFixture::kTwoDays);
    }
    // Gives the owner write permission back on the folder once the failed export is done.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QCOMPARE(m_platform->messages.size(), 1);
    QCOMPARE(contents(file), QByteArray("the old export\n"));
    // Hidden entries are listed too, so any leftover file beside the old export would fail the
    // comparison.
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
             QStringList{"Tallyhawk.txt"});
}

void TestExport::chartAndExportStartFromEmptyArrays()
{
    ScriptedHttpServer server;
    server.setScript([](const QByteArray &) { return std::nullopt; }); // held: no window opens
    // Chart requests from this test go to this local server, not the fixture's.
    Endpoints::setChartService(server.base());

    // A chart, then an export of another site.
    HistoryFixture::select(m_main, HistoryFixture::kThreeDays);
    QTest::mouseClick(m_main->findChild<QPushButton *>("pbGraph"), Qt::LeftButton);
    // The arrays are already empty right after the press, before the request has been answered.
    QVERIFY(m_main->dateArray().isEmpty());
    // Waits until the request reaches the server, so the chart's data was collected before the
    // export runs.
    QTRY_COMPARE(server.targets.size(), 1);
    m_platform->answerSave(path("after-chart.txt"));
    exportSite(HistoryFixture::kTwoDays);
    // The export holds only the exported site's two rows and none of the charted site's three.
    QCOMPARE(contents(path("after-chart.txt")), QByteArray("2013-03-04\t1234\n2013-03-05\t1201\n"));

    // An export, then a chart of another site.
    m_platform->answerSave(path("before-chart.txt"));
    exportSite(HistoryFixture::kTwoDays);
    HistoryFixture::select(m_main, HistoryFixture::kThreeDays);
    QTest::mouseClick(m_main->findChild<QPushButton *>("pbGraph"), Qt::LeftButton);
    // The second chart's data is just site 101's three ranks, with nothing left over from the
    // export before it.
    QTRY_COMPARE(server.targets.size(), 2);
    const QByteArray target = server.targets.constLast();
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    QCOMPARE(query.queryItemValue("chd"), QStringLiteral("t:100,120,90"));
    // The main window goes, and abandons its request, before the server does.
    TestEnvironment::closeAllWindows();
}

TALLYHAWK_TEST_MAIN(TestExport)
#include "tst_export.moc"
