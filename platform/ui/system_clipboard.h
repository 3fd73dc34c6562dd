// The system clipboard: texts (and pictures) the program puts there for itself and for other
// programs. A text is offered twice, in the program's own format (exactly as given, CR LF line
// breaks) and as plain text (LF line breaks, as other programs here expect); reading prefers the
// program's own format and falls back to plain text.
#pragma once

#include <optional>
#include <string>

class QImage;

// The MIME type of the program's own clipboard text.
extern const char kProgramClipboardFormat[];

// Replaces the clipboard's contents by the text in both formats.
void PutClipboardText(const std::string& text);
// Whether the clipboard holds a text in either format.
bool ClipboardHasText();
// The clipboard's text: the program's own format, else the plain text; none when it holds no text.
std::optional<std::string> GetClipboardText();

// Replaces the clipboard's contents by a picture (a bitmap other programs can paste).
void PutClipboardImage(const QImage& image);
