#pragma once

#include <functional>

class SqlConnection;

namespace store
{

// Takes the write lock, runs `writes` (true when every statement ran) and commits them
// together, so that what `writes` reads cannot change under it. When a statement or
// the commit fails, everything is rolled back, so that nothing of it lands with a later commit,
// and the connection keeps the reason in errorMessage(). True when committed.
bool WriteAll(SqlConnection &db, const std::function<bool()> &writes);

} // namespace store
