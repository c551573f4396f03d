#include "ui/controls/KnobFlags.h"

bool knobDragVertical = false;
bool reverseWheel = false;
