// The demonstration player is not built yet: none is ever playing.
#include "app/demonstration.h"

bool DemonstrationIsPlaying() { return false; }
