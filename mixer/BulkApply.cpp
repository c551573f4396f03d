// The program-wide bulk-apply depth (BulkApply.h): 0 at start, raised and lowered on the
// message thread by whoever changes many channels in a row.

#include "mixer/BulkApply.h"

int bulkApplyDepth = 0;
