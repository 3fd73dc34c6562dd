// All drawing goes through a DrawContext: a small value bound to a painter on a view's backing
// image (or a printer page) that selects the pens and brushes of colour slots and sets the
// drawing mode. Because views draw into their own image, a view can draw at once, outside a
// paint event; the image is shown at the next paint. In the XOR mode a line drawn twice leaves
// the image as it was (rubber bands, cross-hairs, cursors).
#pragma once

#include <string>

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

class QImage;
class QPaintDevice;

// Drawing modes: how a pen's colour combines with the pixels under it.
constexpr int kDrawModeBlack = 1;
constexpr int kDrawModeNot = 6;        // inverts what lies under the pen
constexpr int kDrawModeXorPen = 7;     // pen colour XOR the pixel: drawing twice erases
constexpr int kDrawModeMaskPen = 9;    // pen AND pixel
constexpr int kDrawModeNotXorPen = 10;
constexpr int kDrawModeNop = 11;       // draws nothing
constexpr int kDrawModeMergePen = 15;  // pen OR pixel
constexpr int kDrawModeCopyPen = 13;   // the pen's colour (the normal mode)
constexpr int kDrawModeWhite = 16;

// Set where lines must be kept inside 16-bit coordinates (0 to 32767).
extern bool SixteenBitCoordinates;

// Text drawing flags of DrawTextInRect.
constexpr int kDrawTextWordBreak = 0x10;
constexpr int kDrawTextNoPrefix = 0x800;

class DrawContext {
 public:
  DrawContext() = default;
  explicit DrawContext(QPaintDevice& device) { Attach(&device); }
  DrawContext(const DrawContext&) = delete;
  DrawContext& operator=(const DrawContext&) = delete;

  // Binds the context to a device (a view's image, a printer page); null leaves it unbound.
  void Attach(QPaintDevice* device);
  bool IsBound() const { return painter_.isActive(); }
  QPainter& Painter() { return painter_; }

  // What kind of device it draws on: a display (a view's image) or a printer; monochrome devices
  // print every colour but "no colour" in black.
  bool IsDisplay() const { return display_; }
  void SetPrinter(bool monochrome) {
    display_ = false;
    monochrome_ = monochrome;
  }
  bool IsMonochrome() const { return monochrome_; }

  // Select the pen or brush of a colour slot; return the slot selected before (-1: none).
  int SelectPenIndex(int slot);
  int SelectBrushIndex(int slot);
  void SetTextColorIndex(int slot);
  void SetBkColorIndex(int slot);
  // Text backgrounds: filled with the background colour (opaque) or left as they are.
  void SetBackgroundOpaque(bool opaque);
  // Sets the drawing mode (kDrawMode*); returns the mode before.
  int SetDrawMode(int mode);
  int DrawMode() const { return mode_; }

  // Text in a rectangle with kDrawText* flags, in the text colour.
  void DrawTextInRect(const std::string& text, const QRect& rect, int flags);
  // A line from (x1, y1) to (x2, y2) (the end point itself not drawn), or with `as_rectangle` the
  // rectangle of the two corners in the pen and brush; clipped to 16-bit coordinates when needed.
  void DrawLineClipped(int x1, int y1, int x2, int y2, bool as_rectangle = false);
  void FillRect(const QRect& rect, int slot);
  void ClearClip();
  void SetClipRect(const QRect& rect);

  // Text measures in the context's font (framework/ui/font_ui.cpp).
  // The width of a one-line text; 0 for an empty text.
  int TextWidth(const std::string& text);
  QFontMetrics GetTextMetrics();
  // Height plus external leading.
  int LineHeight();
  // The size of a text of several lines (CR, else LF, separates them; CR LF is one break; an empty
  // last part is no line): the rectangle's bottom becomes top + line height x lines and its right
  // left + the widest line, 5 more with several lines. A line height of 0 takes the font's.
  // Returns line height x lines; no text gives an empty rectangle and 0.
  int MultiLineExtent(const char* text, QRect& rect, int line_height);
  // The rectangle of a text anchored at the rectangle's left and top for the rotation bits of a
  // font's flags (unrotated texts rise from their anchor; rotated forms may have right < left or
  // bottom < top).
  void AlignTextRect(const char* text, int flags, QRect& rect);

 private:
  QPainter painter_;
  bool display_ = true;
  bool monochrome_ = false;
  int pen_slot_ = -1;
  int brush_slot_ = -1;
  int text_slot_ = 0;
  int mode_ = kDrawModeCopyPen;
};

// The slot a printer draws a colour with: on a monochrome printer every slot but "no colour"
// prints black, or white (15) when the print-background preference is on and the window
// background equals black. Returns whether the slot was mapped.
bool MapPrintColorSlot(const DrawContext& context, int& slot, bool print_background);
