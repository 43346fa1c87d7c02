#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The service program, run on a free port with arguments until the test ends or stops it.
class ServiceProcess
{
public:
    ServiceProcess(const QString &program, const QStringList &arguments);
    ~ServiceProcess();

    // Waits for the service to listen; its address, or an empty string.
    QString waitForAddress(int ms);
    // What the service has logged so far.
    const QString &log() const { return m_log; }
    // Ends the service; false when it did not end in time.
    bool stop();

private:
    QProcess m_process;
    QString m_log;
};
