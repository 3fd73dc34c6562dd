// The state a command shows in menus and on tool bars: enabled, checked and its text. An update
// handler fills it; the menu or bar then applies it. Stands for the window system's
// command-update record.
#pragma once

#include <optional>
#include <string>

struct CommandState {
  int id = 0;
  bool enabled = true;
  bool checked = false;
  std::optional<std::string> text;  // set only when the handler changes the item's text

  void Enable(bool on = true) { enabled = on; }
  void SetCheck(bool on = true) { checked = on; }
  void SetText(std::string new_text) { text = std::move(new_text); }
};
