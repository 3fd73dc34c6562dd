// The analysis open in the program: the one analysis its windows work around. The windowed
// program opens analyses one at a time, each through an AnalysisSession (plots/analysis_session.h):
// the plot window of a circuit window, or a batch run with a display. While that session's
// analysis is open the windows change what they offer (the editing commands and menus, the
// schematic's value displays, the keys that start an analysis). They ask it here, of the session,
// never of the values of the run it drives.
//
// The owner of a session names it here before it starts the analysis (the plot window, the
// batch run with a display); a session names itself off when it goes. A session that no window
// works around (a batch without a display, a test's, the quiet runs of Dynamic DC and of the
// small-signal dialogs, which are not sessions) is not named, so it opens no analysis for the
// windows.
#pragma once

class AnalysisSession;
class RunContext;
struct ExprContext;

// Names the program's session (null: none).
void SetProgramAnalysisSession(AnalysisSession* session);
// The session named, or null.
const AnalysisSession* ProgramAnalysisSession();

// The kind of the analysis open in the program (0 transient, 1 AC, 2 DC): the named session's
// while its analysis is open, from the start of its build to the end of its teardown; -1 when
// none is.
int OpenAnalysisKind();
// The node voltages of the analysis open (its run's real solution, indexed by node), which the
// schematic's node labels show; null when none is open or its run has no solution yet.
const double* OpenAnalysisSolution();
// The run of the analysis open (what the Global Settings change while it is open); null when
// none is.
RunContext* OpenAnalysisRun();
// The expression context a window's number field is read in (ParseValueEx and its kin): the
// run's of the analysis open, so that a field's text reads that analysis's values (its TMAX, its
// temperature, its node voltages); the window thread's own when none is open.
ExprContext& FieldExpressionContext();
