// The component libraries loaded at start-up, as the menus see them.
#pragma once

// The number of components in all loaded libraries (the component commands from 32000 stand for
// them in library order).
int TotalLoadedComponents();
