#include "core/preferences.h"

int OperationalOptions() { return kDefaultOperationalOptions; }
