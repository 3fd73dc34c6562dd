// The buttons of the program's message box: which set a message style asks for, and the
// text of each button. Read by the message box and by the headless sink that answers in its
// place.
#pragma once

#include <span>

constexpr int kButtonOk = 1;
constexpr int kButtonCancel = 2;
constexpr int kButtonAbort = 3;
constexpr int kButtonRetry = 4;
constexpr int kButtonIgnore = 5;
constexpr int kButtonYes = 6;
constexpr int kButtonNo = 7;
constexpr int kButtonHelp = 21;
constexpr int kButtonYesToAll = 32;
constexpr int kButtonNoToAll = 33;

// Closing the box with Esc or its close box answers Cancel, whatever its buttons.
constexpr int kButtonClosed = kButtonCancel;

// The buttons, left to right, of a message style (its bits 0-3); empty for 7 to 15.
std::span<const int> MessageBoxButtons(int style);

struct MessageButtonText {
  int id;
  const char* text;
  bool is_default;  // drawn as a default button
};

// The text of a button id, or null for an id the box does not have.
const MessageButtonText* FindMessageButtonText(int id);
