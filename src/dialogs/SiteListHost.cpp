/*
 * Keeps one installed finder in file scope. Both reach and existing return null until setFinder
 * installs one.
 */
#include "SiteListHost.h"

namespace
{
SiteListHost::Finder finder = nullptr;
} // namespace

void SiteListHost::setFinder(Finder newFinder)
{
    finder = newFinder;
}

SiteListHost *SiteListHost::reach()
{
    return finder ? finder(true) : nullptr;
}

SiteListHost *SiteListHost::existing()
{
    return finder ? finder(false) : nullptr;
}
