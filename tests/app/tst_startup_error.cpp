/*
 * Checks that an error raised while opening the database is reported as two messages in order,
 * ends with quit status 0 and shows no main window. A database file that existed stays byte for
 * byte as it was, and none is created when there was none. main picks the offscreen platform and
 * removes Qt's library paths before the tests run, so the SQLite driver cannot be loaded.
 */
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QFile>
#include <QTest>

// Runs in a process of its own: the SQLite driver is kept out of reach, so opening the
// database raises an error.
class TestStartupError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorWhileOpening_data();
    void errorWhileOpening();
};

void TestStartupError::errorWhileOpening_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("no database file yet") << false;
    QTest::newRow("database file exists") << true;
}

void TestStartupError::errorWhileOpening()
{
    QFETCH(bool, fileExists);
    // The scripted platform is installed for each row and removed at its end.
    ScriptedPlatform *platform = ScriptedPlatform::install();
    TestEnvironment env;
    const QByteArray content("an existing file");
    if (fileExists) {
        QFile file(env.databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    platform->expectMessage("An error occurred in App.OpenDB");
    platform->expectMessage("Can't open database file.");
    App app(env.folder());
    app.Event_Open();
    QCOMPARE(platform->messages,
             (QStringList{"An error occurred in App.OpenDB", "Can't open database file."}));
    QCOMPARE(platform->quitStatus, 0);
    QVERIFY(!SingleInstance<Main>::existing());
    QFile file(env.databaseFile());
    if (fileExists) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    } else {
        // Without a file beforehand, the failed opening must not create one.
        QVERIFY(!file.exists());
    }
    ScriptedPlatform::uninstall();
}

int main(int argc, char *argv[])
{
    // The platform is set in the environment before QApplication is built, as QApplication reads
    // it then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Emptying the library paths keeps Qt from loading plugin drivers, SQLite's among them.
    QCoreApplication::setLibraryPaths({});
    TestStartupError test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup_error.moc"
