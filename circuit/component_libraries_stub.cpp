// The component libraries are not loaded at start-up yet: there are no components.
#include "circuit/component_libraries.h"

int TotalLoadedComponents() { return 0; }
