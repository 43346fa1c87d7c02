#pragma once

#include "platform/Code.h"
#include "platform/SqlConnection.h"

#include <QTest>

// Holds the database's write lock through a connection of its own, as another program writing
// the same file would, until it is released or destroyed. Writes of other connections then fail
// once their busy timeout has passed.
class WriteLock
{
public:
    WriteLock()
    {
        m_db.setDatabaseFile(code::fGlobalDB);
        QVERIFY(m_db.databaseConnect());
        QVERIFY(m_db.execute(QStringLiteral("Update Settings Set MainTop=MainTop")));
    }
    ~WriteLock() { release(); }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    void release() { m_db.rollback(); }

private:
    SqlConnection m_db;
};
