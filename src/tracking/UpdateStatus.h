#pragma once

#include <QString>
#include <QStringList>

struct RankSource;

// What the status bar says about an update run or a single-site update: which site is being
// fetched, and when the request traffic stops, how the run ended or where it stopped and why.
class UpdateStatus
{
public:
    // The request for `site` is on its way. A single-site update, or the first site of a run
    // (index 0 of `count`), starts a new tally. Returns the text to show.
    QString fetching(bool single, int index, int count, const QString &site);
    // The site being fetched got its rank and was logged; `hasRank` is false for the no-rank
    // value.
    void ranked(bool hasRank);
    // The site being fetched no longer exists (another program deleted it): nothing was logged.
    void gone();
    // Why the run or update stops at the site being fetched, or what went wrong at the end of
    // a run that reached its last site.
    void setStopReason(const QString &reason);
    // The text once the window is given back: how the run or update ended, or where it stopped
    // and why. Empty when nothing was being fetched.
    QString ended();
    // The text ended() last gave, with its sites without a rank explained by the list they are
    // not in, and where ranks come from. Empty once another request has started.
    QString explained(const RankSource &source) const;

private:
    QString endedText(const RankSource *source) const;

    bool m_active = false;
    bool m_single = false;
    int m_count = 0;
    int m_done = 0;
    int m_withoutRank = 0;
    QString m_site;
    QString m_reason;
    QStringList m_gone;         // the sites found deleted, in order
    bool m_explainable = false; // nothing has started since ended()
};
