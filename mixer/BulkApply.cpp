#include "mixer/BulkApply.h"

int bulkApplyDepth = 0;
