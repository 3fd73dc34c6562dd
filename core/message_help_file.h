// The message help file "help.qx6": an explanation for a message id, shown by the message
// box's Help button. Layout, all integers 32-bit little-endian:
//   count                         number of index entries
//   count x {offset, id}          offset: file position of the entry's text record
//   at each offset: length, then length bytes of text (no terminator)
// Only the first entry with a matching id counts. A file whose index does not fit in it
// counts as having no entries; an entry whose record does not fit is not found.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The help text of message `id` in `help_file`; none when the file, the entry or its text
// record is missing or unreadable.
std::optional<std::string> LoadMessageHelpText(const std::filesystem::path& help_file, int id);

// Whether `help_file` holds a readable help text for message `id`.
bool HasMessageHelpText(const std::filesystem::path& help_file, int id);

// The program's message help file; set at start-up from the program's data folder. Empty
// until then, so that no message has help.
void SetMessageHelpFile(const std::filesystem::path& help_file);
const std::filesystem::path& MessageHelpFile();
