#pragma once

#include <QLoggingCategory>

namespace services
{

// The service's log on stderr; QT_LOGGING_RULES="tallyhawk.services.info=false" quiets it.
Q_DECLARE_LOGGING_CATEGORY(serviceLog)

} // namespace services
