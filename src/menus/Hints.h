#pragma once

namespace code
{

// Moves the first-run hints on by one: the first Update replaces Hint1 by Hint2, the second
// replaces Hint2 by Hint3.
void AdvanceHints();

} // namespace code
