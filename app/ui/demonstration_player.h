// The Help menu's demonstrations (commands 17820 to 17835) on the real windows: the command
// prepares the program (the user's settings and bar layout saved, the defaults applied, the
// document windows closed), and the player then drives the program through synthetic mouse and
// key input from the script "demo.qx6" in the program's data folder, with narration boxes
// (command 3889). Esc stops it; the user's settings and bar layout then come back.
#pragma once

#include <string>

class CMainFrame;

constexpr int kFirstDemoCommand = 17820;
constexpr int kLastDemoCommand = 17835;
constexpr const char* kDemoScriptFileName = "demo.qx6";

// The demonstration commands, the narration box and their states on the main frame.
void MapDemonstrationCommands(CMainFrame& frame);

// The demonstration command: starts the demonstration whose marker is the command id.
void StartDemonstration(int command);
// Closes the current circuit window, the calculator and every schematic, text and model library
// window (their names kept in the saved window list). 0, or 15055 when a window would not close.
int StartPlayback();
// Stops the player; with `restore` the user's environment comes back.
void StopPlayback(bool restore);
// Asks the player to stop: it closes what its demonstration opened, then stops.
void StopPlaybackInput();
// The user's palettes, settings and bar layout back as they were before the demonstration.
void RestoreUserEnvironment();
// The script's place: the program's data folder.
std::string DemoScriptPath();
// How long the playback holds each event back, in percent of the script's own delays (100 by
// default). The tests play the demonstrations faster.
void SetDemonstrationPace(int percent);
