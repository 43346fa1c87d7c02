/*
 * Runs the service as a child process on port 0, with its output channels merged. The output is
 * gathered into m_log while the test waits for the line that names the address. The destructor
 * stops the process.
 */
#include "ServiceProcess.h"

#include <QRegularExpression>
#include <QTest>

ServiceProcess::ServiceProcess(const QString &program, const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // With port 0 the service picks the port itself, which the test learns only from its log line.
    m_process.start(program, arguments + QStringList{"--port", "0"});
}

ServiceProcess::~ServiceProcess()
{
    stop();
}

QString ServiceProcess::waitForAddress(int ms)
{
    static const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
    QRegularExpressionMatch match;
    (void)QTest::qWaitFor(
        [&] {
            m_log += QString::fromLocal8Bit(m_process.readAll());
            match = listening.match(m_log);
            // Waiting also ends when the process exits; the capture is then empty.
            return match.hasMatch() || m_process.state() == QProcess::NotRunning;
        },
        ms);
    return match.captured(1);
}

bool ServiceProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    // Asks the process to end, then waits up to waitForFinished's default time.
    m_process.terminate();
    return m_process.waitForFinished();
}
