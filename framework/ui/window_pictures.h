// Pictures of whole windows that do not go through a view's own drawing: the screen image of the
// active top-level window printed on one page (Ctrl+Shift+W, even while a modal dialog is open),
// and what a view shows (all of it, or the part inside its select box) copied to the clipboard
// as a bitmap.
#pragma once

#include <functional>

#include <QImage>

class CDraw;

constexpr int kCommandPrintWindowImage = 1018;
constexpr int kCommandCopyVisibleBitmap = 17206;
constexpr int kCommandCopyBoxBitmap = 17218;
// The whole window's picture: on the clipboard, in a picture file, on the clipboard again (the
// enhanced form of the same picture).
constexpr int kCommandCopyWindowPicture = 17221;
constexpr int kCommandSaveWindowPicture = 17222;
constexpr int kCommandCopyWindowPictureEnhanced = 17223;

// What the view shows, painted afresh, without scroll bars; with `box_only` the part inside
// the view's select box (null when the box is unset or lies outside the view).
QImage CaptureViewBitmap(CDraw& view, bool box_only);
// The capture onto the clipboard; nothing is copied when it is empty.
void CopyWindowToClipboard(CDraw& view, bool box_only);

// Prints the active top-level window's screen image on one page, centred and as large as the
// page holds it with its aspect kept, never below the screen's physical size where it fits.
void PrintWindowImage();

// Maps the three whole-window picture commands of a view: `picture` draws the window's whole
// picture (null when there is nothing to show), which 17221 and 17223 put on the clipboard and
// 17222 saves into a PNG file the user names ("%EThe picture could not be saved to '%s'." when
// it cannot be written); `enabled` says when the commands are offered.
void MapWindowPictureCommands(CDraw& view, std::function<QImage()> picture, std::function<bool()> enabled);
