#pragma once

// The native backdrop behind popup menus and the splash. Linux has no native
// window blur, so install leaves menuBackdropHook empty and every menu draws
// as the solid style. Message thread.

namespace MenuBlur
{
/** Installs the platform's backdrop hook when there is one (none on Linux). */
inline void install() {}
} // namespace MenuBlur
