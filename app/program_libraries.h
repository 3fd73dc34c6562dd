// The libraries the program loads at start-up from its data folder: the component libraries
// (the default one when none is listed) and, while the package option is on, the package
// library. The shape libraries load before them with the shape subsystem, so that components
// find their shapes as they are read.
#pragma once

class ConvertedLibraryName;

// 0, or 15055 after the messages of a library that could not be read. An old component library
// is converted under the name the chooser gives (none: the proposed name).
int LoadProgramLibraries(ConvertedLibraryName* chooser = nullptr);
