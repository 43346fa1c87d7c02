/*
 * Runs a batch of writes in one transaction and rolls back whenever any step fails.
 */
#include "WriteAll.h"

#include "platform/SqlConnection.h"

namespace store
{

bool WriteAll(SqlConnection &db, const std::function<bool()> &writes)
{
    if (db.beginWrite() && writes() && db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace store
