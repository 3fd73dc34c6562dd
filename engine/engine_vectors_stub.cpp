// The engine's runs are not built yet: no vectors are needed.
#include "engine/engine_vectors.h"

bool AllocateEngineVectors(int, int) { return true; }

bool AllocateRunVectors(int) { return true; }
