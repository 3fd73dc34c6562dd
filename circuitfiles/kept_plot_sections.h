// Sections kept as read and written back unchanged: the Tools and AObject sections that follow a
// plot window's own section in the file.
#pragma once

#include <vector>

#include "circuitfiles/analysis_file_data.h"

class CCirIO;

// Reads the rest of the section whose header was just read, comments included.
int ReadVerbatimSection(CCirIO& stream, VerbatimSection& section);
// While the next section is a Tools or AObject section (or, with `plot_specs`, a Performance
// WaveForm section), reads it verbatim and appends it; a Tools section goes to the stream's tools
// owner when there is one.
int ReadFollowingSections(CCirIO& stream, std::vector<VerbatimSection>& sections, bool plot_specs);
// Writes the sections as they were read; the tool-bar state (Tools) only in 6.00 files.
int WriteVerbatimSections(CCirIO& stream, const std::vector<VerbatimSection>& sections);
