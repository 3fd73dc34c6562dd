// The program-wide pending error: the particulars of a failure (a file name, a part name, a
// formatted sentence) that travel beside a returned code until the message function shows
// them. One instance; the message function consumes it.
#pragma once

#include <string>

// The pending text becomes a copy of the text; the pending message id becomes 0.
void SetLastErrorText(const std::string& text);

// The second pending text (set by the analysis error report, read by the analysis code).
void SetSecondLastErrorText(const std::string& text);

// Frees both pending texts and sets the pending message id to 0.
void ClearLastError();

const std::string& LastErrorText();
const std::string& SecondLastErrorText();
int LastErrorId();

// Sets the pending message id without touching the texts (used by SetLastErrorFromId).
void SetLastErrorId(int id);

// Empties the pending text (or the second one) once a message has consumed it.
void TakeLastErrorText(std::string& into);
void TakeSecondLastErrorText(std::string& into);
