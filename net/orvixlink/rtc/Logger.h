#pragma once

// The stack's log: the facade's own lines and the ICE agent's transport lines go to
// the callback of InitLogger, filtered by its level. Any thread, several at once.

#include "net/orvixlink/rtc/Rtc.h"

namespace rtc::detail
{
void logLine (LogLevel level, const std::string& line);
} // namespace rtc::detail
