// A DIGITAL SWITCH clicked while a transient run of its circuit goes on: the run's digital part
// queues the switch's new level one maximum step after the point the run is at, so the node
// follows from the run's next step. Headless: the plot window calls it from the click.
#pragma once

#include <string>

class AnalysisRunDriver;
struct TransientLoop;

// True when the run of `driver` (its time loop `loop`) has the switch and the change is queued.
bool FlipDigitalSwitchOfRun(AnalysisRunDriver& driver, const TransientLoop& loop, const std::string& part_name,
                            bool high);
