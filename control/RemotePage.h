#pragma once

// The web remote's pages (control/page/), compiled in by tools/binarydata: the
// phone page, one self-contained HTML document with its style sheet and
// scripts, and the tablet mirror's page, which leads to it. Read-only data,
// any thread.

namespace RemotePage
{
extern const char* const index_html;
extern const int index_htmlSize;
extern const char* const mirror_html;
extern const int mirror_htmlSize;
} // namespace RemotePage
