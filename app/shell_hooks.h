// What the application shell asks of the subsystems that are built after it. Each question has
// one function here that gives the neutral answer of a program in which that subsystem does not
// exist yet; the issue that builds the subsystem makes the function ask it. Keeping them in one
// place shows which parts of the shell still wait for their neighbours.
#pragma once

#include <string>

// The kind of the analysis set up on the current circuit (0 transient, 1 AC, 2 DC), or -1 when
// none is.
int RunningAnalysisKind();

// Whether a run of the engine is in progress. Always false until the analysis runs exist.
bool EngineRunInProgress();

// Whether a demonstration is playing. Always false until the demonstration player exists.
bool DemonstrationIsPlaying();

// The number of components in all loaded libraries (the component commands from 32000 stand for
// them in library order). 0 until the component libraries are loaded at start-up.
int TotalLoadedComponents();

// The kind of a file named on the command line, dropped on the main window or picked from the
// recent files: 1 schematic, 2 text circuit, 3 model library, -1 not found, 0 a file of a kind
// this program cannot open yet. The name may be completed in place. Until the file-kind rules
// and the document windows exist, a file that exists is of kind 0.
int ResolveOpenFileKind(std::string& name);

// The program-wide option word of the preferences (the confirm-quit bit is 4). The preferences
// are not read yet: the default word.
int OperationalOptions();
constexpr int kDefaultOperationalOptions = 0xC247;
constexpr int kOptionConfirmQuit = 4;
