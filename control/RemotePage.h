#pragma once

// The web remote's page (control/page/index.html), compiled in by
// tools/binarydata: one self-contained HTML document with its style sheet and
// scripts. Read-only data, any thread.

namespace RemotePage
{
extern const char* const index_html;
extern const int index_htmlSize;
} // namespace RemotePage
