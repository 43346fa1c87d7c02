/*
 * Holds the process-wide Platform in a static, made as a DesktopPlatform on first use; install()
 * swaps in another and returns the previous one.
 */
#include "Platform.h"

#include "DesktopPlatform.h"

namespace
{
std::unique_ptr<Platform> &current()
{
    static std::unique_ptr<Platform> platform = std::make_unique<DesktopPlatform>();
    return platform;
}
} // namespace

Platform &Platform::instance()
{
    return *current();
}

std::unique_ptr<Platform> Platform::install(std::unique_ptr<Platform> platform)
{
    current().swap(platform);
    return platform;
}
