// The count of a run's digital warnings, shown when the run ends in an analysis window: the
// warnings themselves (timing violations, A/D inputs outside every state) are written into the
// numeric output, and the note sends the user there.
#pragma once

#include <string>

class AnalysisRunDriver;

// The note's text for a count of warnings: "2 digital warning messages.\nSee Numeric Output
// window."; empty when there are none.
std::string DigitalWarningSummaryText(int count);

// The note the run of the driver's analysis leaves (read in its run context): empty when the run
// wrote no digital warning, when NOOUTMSG turned the messages off, in a batch run and in a quiet
// analysis (Dynamic DC, transfer function, sensitivity).
std::string DigitalWarningSummary(AnalysisRunDriver& driver);
