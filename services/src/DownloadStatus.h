#pragma once

#include <QString>
#include <QUrl>

#include <mutex>

namespace services
{

// What the downloads that keep the list current have come to, for clients that ask where
// ranks come from. Safe to use from any thread.
class DownloadStatus
{
public:
    enum class State {
        Off,     // no address to download from
        Never,   // none has ended yet, and none is under way
        Pending, // the first is under way
        Ok,      // the last one succeeded
        Failed,  // the last one failed
    };
    struct Snapshot {
        State state = State::Off;
        QUrl url;
        QString error; // with Failed: why
    };

    // Downloads from url are on.
    void setUrl(const QUrl &url);
    void started();
    void finished(bool ok, const QString &error);
    Snapshot snapshot() const;

    // The publisher of the lists at url, by its host; empty when unknown.
    static QString providerOf(const QUrl &url);

private:
    mutable std::mutex m_mutex;
    Snapshot m_now; // guarded by m_mutex
};

} // namespace services
