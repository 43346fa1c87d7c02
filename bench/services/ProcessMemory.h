#pragma once

#include <QtGlobal>

// A line of /proc/self/status, such as "VmRSS:" or "VmHWM:", in bytes; -1 when it can't be read.
qint64 statusBytes(const char *key);
