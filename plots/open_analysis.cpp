#include "plots/open_analysis.h"

#include "core/program_state.h"
#include "plots/analysis_session.h"

namespace {

const AnalysisSession* ProgramSession = nullptr;

const ProgramStateJoin kOpenAnalysisReset([] { ProgramSession = nullptr; });

}  // namespace

void SetProgramAnalysisSession(const AnalysisSession* session) { ProgramSession = session; }

const AnalysisSession* ProgramAnalysisSession() { return ProgramSession; }

int OpenAnalysisKind() { return ProgramSession != nullptr ? ProgramSession->OpenKind() : -1; }
