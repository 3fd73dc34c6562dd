// Renaming is not built yet: the names stay, and the build that follows reports them again.
#include "circuit/part_renaming.h"

void RenameParts(Circuit&) {}
