#pragma once

// The program's name, version and build tag, as the application object, the
// splash and the About box show them.

namespace AppVersion
{
inline constexpr const char* name = "Zantu Mix Duvu";
inline constexpr const char* version = "2.5.4";
inline constexpr const char* buildTag = "DUVU-20261210-1430";
} // namespace AppVersion
