#pragma once

#include <QtGlobal>

#include <chrono>

namespace services
{

// What a list download may take. The largest public top-sites lists are under 100 MB as
// plain CSV and about a tenth of that zipped; a download may be either.
struct ListLimits {
    // The bytes received, and the bytes of the list once unpacked.
    qint64 maxDownloadBytes = qint64(128) << 20;
    qint64 maxListBytes = qint64(128) << 20;
    // A download that receives nothing for idleTimeout, or is not whole after totalTimeout,
    // is given up, so that a server sending a byte now and then never holds the next one up.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
    std::chrono::milliseconds totalTimeout = std::chrono::minutes(15);
};

} // namespace services
