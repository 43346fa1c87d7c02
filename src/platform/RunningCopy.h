#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running copy per user and database folder. A later start finds the running copy through
// a local socket named after the folder, asks it to come to the front and ends; the running
// copy listens on that socket.
class RunningCopy : public QObject
{
    Q_OBJECT

public:
    explicit RunningCopy(const QString &databaseFolder, QObject *parent = nullptr);
    ~RunningCopy() override;

    // What a start does: false when a copy already runs for the folder, which has been asked
    // to come to the front; true when this one is the running copy now, listening for later
    // starts. Starts at the same moment take turns, so only one of them becomes the running copy.
    bool claim();
    // True when a copy already runs for the folder: it has been asked to come to the front and
    // said it did, or is alive but busy. False when none runs, or the one found was quitting.
    bool askRunningCopyToFront() const;
    // Listens for later starts; false when the socket can't be made. Called after
    // askRunningCopyToFront() found no copy, so a socket of that name is one a copy that
    // crashed left behind, and is replaced.
    bool listen();
    // Stops listening: a copy that is quitting lets the next start become the running copy.
    void close();

    // The socket's name: the same for the same user and folder, different otherwise.
    static QString serverName(const QString &databaseFolder);

Q_SIGNALS:
    // A later start asked this copy to come to the front.
    void frontRequested();

private:
    void acceptStarts();

    QString m_name;
    QLocalServer *m_server;
};
