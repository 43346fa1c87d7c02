#include "UpdateStatus.h"

QString UpdateStatus::fetching(bool single, int index, int count, const QString &site)
{
    if (single || index == 0) {
        m_done = 0;
        m_withoutRank = 0;
    }
    m_active = true;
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

void UpdateStatus::setStopReason(const QString &reason)
{
    m_reason = reason;
}

QString UpdateStatus::ended()
{
    if (!m_active)
        return {};
    m_active = false;
    const QString why = m_reason.isEmpty() ? QString() : QStringLiteral(": ") + m_reason;
    if (m_single) {
        if (m_done == 0)
            return QStringLiteral("Couldn't update ") + m_site + why;
        return QStringLiteral("Updated ") + m_site +
               (m_withoutRank > 0 ? QStringLiteral("; without a rank") : QString());
    }
    if (m_done < m_count) {
        return QStringLiteral("Updated %1 of %2 sites; stopped at %3")
                   .arg(m_done)
                   .arg(m_count)
                   .arg(m_site) +
               why;
    }
    QString text = m_done == 1 ? QStringLiteral("Updated 1 site")
                               : QStringLiteral("Updated %1 sites").arg(m_done);
    if (m_withoutRank > 0)
        text += QStringLiteral("; %1 without a rank").arg(m_withoutRank);
    if (!m_reason.isEmpty())
        text += QStringLiteral("; ") + m_reason;
    return text;
}
