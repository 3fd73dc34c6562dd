// The program-wide preferences the headless code reads: the operational option word, one bit a
// preference. The Preferences sheet and the settings file's "Preferences" section set it.
#pragma once

constexpr int kDefaultOperationalOptions = 0xC247;

// Bits of the operational option word.
constexpr int kOptionFileWarning = 0x2;              // ask before an edited file is closed unsaved
constexpr int kOptionConfirmQuit = 0x4;              // ask before the program quits
constexpr int kOptionSingleConnectionCheck = 0x10;   // the build reports pins connected to nothing
constexpr int kOptionPrintBackground = 0x400;        // printouts use the windows' background colours
constexpr int kOptionTimeStamp = 0x800;              // time on analysis printouts
constexpr int kOptionDateStamp = 0x1000;             // date on analysis printouts
constexpr int kOptionDigitalEngineFlag = 0x4000;     // handed to the digital engine by the build
constexpr int kOptionTextIncrement = 0x8000;         // plain grid texts are renumbered like Flags

// The operational option word.
int OperationalOptions();
void SetOperationalOptions(int options);
