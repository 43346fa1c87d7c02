#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTemporaryFile>

class RecordSet;

// A fresh program folder for one test: code values back at their start values, the database
// folder pointed at a temporary folder, the date fixed.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString folder() const { return m_dir.path(); }
    QString databaseFile() const;
    // Creates and seeds the database the way the first launch does, then marks the run as a
    // later one.
    void createDatabase();
    // Runs statements on the database (code::fGlobalDB) and commits them; fails the test on an
    // error.
    static void execute(const QStringList &statements);
    // The rows of a query on the database, read through a connection of its own.
    static RecordSet select(const QString &sql);
    // Makes SQLite treat a database file as read-only, as it does a write-protected file: it
    // opens without complaint and every write fails. (Root writes through file modes, so the
    // file's header asks for a newer writer instead.)
    static void makeReadOnly(const QString &file);
    // Closes every top-level window and deletes it.
    static void closeAllWindows();

private:
    QTemporaryDir m_dir;
};

// Starts a QtTest main with an English locale and the offscreen platform. A window that asks
// the rank service of its own accord (the About window) meets a closed loopback port unless the
// test names a service.
#define TALLYHAWK_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        qputenv("TALLYHAWK_RANK_SERVICE", "http://127.0.0.1:9");                                   \
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));                     \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }

// As TALLYHAWK_TEST_MAIN, on an offscreen screen of `width` by `height` pixels instead of the
// platform's default one.
#define TALLYHAWK_TEST_MAIN_ON_SCREEN(TestClass, width, height)                                    \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        QTemporaryFile config;                                                                     \
        if (!config.open())                                                                        \
            return 1;                                                                              \
        config.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"width\": %1, "        \
                                    "\"height\": %2}]}")                                           \
                         .arg(width)                                                               \
                         .arg(height)                                                              \
                         .toUtf8());                                                               \
        config.flush();                                                                            \
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toUtf8());          \
        qputenv("TALLYHAWK_RANK_SERVICE", "http://127.0.0.1:9");                                   \
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));                     \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
