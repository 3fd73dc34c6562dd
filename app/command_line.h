// The program's command line: plain words are files to open; a first word "@name" names a batch
// command file, with the switches /PC, /PA, /P (both), /S and /R; any other switch is an error.
// Switches are compared without regard to case; file names keep the case they were given in.
#pragma once

#include <string>
#include <vector>

constexpr int kErrorCommandLine = 10150;  // "Error in command line '%s'."

// Batch modes: 0 interactive; a batch run with /R, with /S, or with neither.
constexpr int kBatchModeInteractive = 0;
constexpr int kBatchModeR = 1;
constexpr int kBatchModeS = 2;
constexpr int kBatchModeNoSwitch = 8;

struct CommandLineRequest {
  int batch_mode = kBatchModeInteractive;
  std::string batch_file_name;  // full path of the batch command file; empty when none
  bool print_flag_c = false;    // /PC or /P
  bool print_flag_a = false;    // /PA or /P
  std::vector<std::string> files;  // the files to open, in order (none in a batch run)
  std::string rejected_text;       // the rest of the line when a switch was left in it
};

// Takes the next word from the line: blanks are skipped; a switch is passed over and left in the
// line; a double quote starts a word that runs to the next double quote (or, without one, to the
// end of the line); any other character starts a word that runs to the next switch, blank or
// double quote.
// The word is removed from the line and the line is trimmed of blanks.
void NextCommandLineWord(std::string& line, std::string& word);

// Finds the first switch of the line that begins with switch_text; it counts only when the
// switch there is exactly as long as switch_text, and is then removed. The line is trimmed
// either way. Returns the position of the switch found, or -1.
int TakeSwitch(std::string& line, const std::string& switch_text);
// TakeSwitch with "/" and the letter.
int HasSwitch(std::string& line, char letter);

// True when the line still holds a switch.
bool HasAnySwitch(const std::string& line);

// Parses a whole command line. Returns 0, or kErrorCommandLine with rejected_text set when a
// switch other than the batch switches (or a batch switch outside a batch line) is left.
// A batch file name without a folder is taken from the current directory.
int ParseCommandLine(const std::string& line, CommandLineRequest& request);

// The command line of a program's arguments, each argument that holds a blank quoted.
std::string JoinCommandLineArguments(const std::vector<std::string>& arguments);
