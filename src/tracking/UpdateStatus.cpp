/*
 * Keeps the status bar's tally of an update. fetching() marks each request and resets the counts
 * for a single update or a run's first site. ranked() and gone() count outcomes, and
 * setStopReason() records why the update stopped. ended() closes the update once and returns its
 * text, which explained() can rebuild with a RankSource until the next fetching() call.
 */
#include "UpdateStatus.h"

#include "RankSource.h"

QString UpdateStatus::fetching(bool single, int index, int count, const QString &site)
{
    // Later sites of a run keep the counts, so the end text covers the whole run.
    if (single || index == 0) {
        m_done = 0;
        m_withoutRank = 0;
        m_gone.clear();
    }
    m_active = true;
    // A new request makes the last ended text stale for explained().
    m_explainable = false;
    m_single = single;
    m_count = single ? 1 : count;
    m_site = site;
    m_reason.clear();
    if (single)
        return QStringLiteral("Updating %1").arg(site);
    return QStringLiteral("Updating %1 of %2: %3").arg(index + 1).arg(count).arg(site);
}

void UpdateStatus::ranked(bool hasRank)
{
    ++m_done;
    if (!hasRank)
        ++m_withoutRank;
}

void UpdateStatus::gone()
{
    m_gone << m_site;
}

void UpdateStatus::setStopReason(const QString &reason)
{
    m_reason = reason;
}

QString UpdateStatus::ended()
{
    // Returns nothing when no request is open or ended() was already called, so each update's text
    // is given once.
    if (!m_active)
        return {};
    m_active = false;
    m_explainable = true;
    return endedText(nullptr);
}

QString UpdateStatus::explained(const RankSource &source) const
{
    if (!m_explainable)
        return {};
    return endedText(&source) + QStringLiteral(". ") + source.describe();
}

QString UpdateStatus::endedText(const RankSource *source) const
{
    const QString why = m_reason.isEmpty() ? QString() : QStringLiteral(": ") + m_reason;
    if (m_single) {
        if (!m_gone.isEmpty())
            return QStringLiteral("Couldn't update ") + m_site +
                   QStringLiteral(": it no longer exists");
        if (m_done == 0)
            return QStringLiteral("Couldn't update ") + m_site + why;
        if (m_withoutRank == 0)
            return QStringLiteral("Updated ") + m_site;
        return QStringLiteral("Updated ") + m_site + QStringLiteral("; ") +
               (source ? source->notInList() : QStringLiteral("without a rank"));
    }
    QString goneNote; // names the sites the run found deleted
    if (!m_gone.isEmpty())
        goneNote = QStringLiteral("; ") + m_gone.join(QStringLiteral(", ")) +
                   (m_gone.size() == 1 ? QStringLiteral(" no longer exists")
                                       : QStringLiteral(" no longer exist"));
    // Fewer sites logged or gone than requested means an early stop, e.g. 3 logged and 1 gone of
    // 10 gives "Updated 3 of 10 sites; X no longer exists; stopped at Y".
    if (m_done + m_gone.size() < m_count) {
        return QStringLiteral("Updated %1 of %2 sites").arg(m_done).arg(m_count) + goneNote +
               QStringLiteral("; stopped at ") + m_site + why;
    }
    QString text = (m_done == 1 ? QStringLiteral("Updated 1 site")
                                : QStringLiteral("Updated %1 sites").arg(m_done)) +
                   goneNote;
    if (m_withoutRank > 0)
        text += QStringLiteral("; ") +
                (source ? source->unranked(m_withoutRank)
                        : QStringLiteral("%1 without a rank").arg(m_withoutRank));
    if (!m_reason.isEmpty())
        text += QStringLiteral("; ") + m_reason;
    return text;
}
