/*
 * Defines the service's logging category, the name its logging rules match.
 */
#include "ServiceLog.h"

namespace services
{

Q_LOGGING_CATEGORY(serviceLog, "tallyhawk.services")

} // namespace services
