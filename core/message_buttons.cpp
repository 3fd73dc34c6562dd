/*
 * Two constant tables turn a message style into button ids and a button id into its caption. The
 * ids MessageBoxButtons returns are the keys FindMessageButtonText searches for. Both hand out
 * views into these tables, so a caller frees nothing.
 */
#include "core/message_buttons.h"

#include <array>
#include <vector>

namespace {

// Row n: the buttons of style n, left to right.
const std::array<std::vector<int>, 7> kButtonSets = {{
    {kButtonOk},
    {kButtonOk, kButtonCancel},
    {kButtonAbort, kButtonRetry, kButtonIgnore},
    {kButtonYes, kButtonNo, kButtonCancel},
    {kButtonYes, kButtonNo},
    {kButtonRetry, kButtonCancel},
    {kButtonYes, kButtonYesToAll, kButtonNo, kButtonNoToAll, kButtonCancel},
}};

const MessageButtonText kButtonTexts[] = {
    {kButtonOk, "&OK", true},
    {kButtonCancel, "&Cancel", false},
    {kButtonAbort, "&Abort", false},
    {kButtonRetry, "&Retry", true},
    {kButtonIgnore, "&Ignore", false},
    {kButtonYes, "&Yes", true},
    {kButtonNo, "&No", false},
    {kButtonHelp, "&Help...", false},
    {kButtonYesToAll, "Yes to &All", true},
    {kButtonNoToAll, "No to All", false},
};

}  // namespace

std::span<const int> MessageBoxButtons(int style) {
  // Higher style bits are dropped first: 0x34 gives set 4, Yes and No.
  const unsigned set = static_cast<unsigned>(style) & 15u;
  if (set >= kButtonSets.size()) return {};
  return kButtonSets[set];
}

const MessageButtonText* FindMessageButtonText(int id) {
  for (const MessageButtonText& row : kButtonTexts) {
    if (row.id == id) return &row;
  }
  // Callers must allow for null before reading the row.
  return nullptr;
}
