// The component editor's three placement areas: the PART and VALUE texts of the current component
// in the normal (12328) and the turned (12329) orientation, moved by clicking and dragging, and
// its pins with their names (12330), added, renamed, deleted and moved with the mouse. Each area
// draws the component centred at its own scale: model units per pixel are the pin area's scale,
// twice that in the text areas.
#include <algorithm>
#include <cmath>
#include <string>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/shape.h"
#include "circuit/ui/shape_render.h"
#include "core/show_message.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/input_dialogs.h"
#include "libraries/components/auto_macro_box.h"
#include "libraries/components/component_editing.h"
#include "libraries/components/pin_placement.h"
#include "libraries/components/ui/component_edit_dialog.h"

namespace {

constexpr int kAreaBackgroundSlot = 64;
constexpr int kTextLineStep = 10;  // model units between the PART and VALUE lines
// Counted in grid steps like autoMacroRect, which ComponentRect multiplies by kShapeGrid.
constexpr int kDefaultBoxSize = 6;

// Gives 0 for the normal text area (12328), 1 for the turned one (12329) and 0 again for the pin
// area (12330), so pins are drawn and hit in the normal orientation.
int Orientation(int id) { return (id - kCompTextArea) % 2; }

// Model units per pixel, so a larger value draws smaller: with a pin area scale of 0.5, a pixel
// covers half a unit there and one whole unit in the text areas.
double AreaScale(int id) {
  const double scale = Placement().PinAreaScale;
  return id == kCompPinArea ? scale : 2.0 * scale;
}

// The component's drawing rectangle in model units.
ShapeRect ComponentRect(const LibraryComponent& c) {
  // An AutoMacro has its own box in grid steps and needs no shape. Other components use the
  // shape's rectangle, and one without a shape gets an empty rectangle.
  if (c.autoMacro) {
    return {c.autoMacroRect[0] * kShapeGrid, c.autoMacroRect[1] * kShapeGrid, c.autoMacroRect[2] * kShapeGrid,
            c.autoMacroRect[3] * kShapeGrid};
  }
  return c.shape != nullptr ? c.shape->rect : ShapeRect{};
}

// The font of pin names in the pin area, sized in model units.
QFont PinNameFont(QFont font) {
  // HitPinText measures names with this font and DrawPlacementArea draws with it. Both must use
  // it, or the clickable rectangle would no longer match the visible name.
  font.setPixelSize(8);
  return font;
}

// Where pin n's name lies in model units: its left and bottom at the pin's point plus its name
// offset, as wide and as high as the name's letters; empty for a pin without a name.
QRect PinTextRect(const LibraryComponent& c, const QFontMetrics& metrics, int n) {
  const std::string name = GetComponentPinName(&c, n);
  if (name.empty()) return {};
  const LibraryPin& pin = c.pins[static_cast<size_t>(n)];
  const int left = kGridModelUnits * pin.x + pin.textX;
  const int bottom = kGridModelUnits * pin.y + pin.textY;
  const int width = metrics.horizontalAdvance(QString::fromStdString(name));
  // QRect includes both corner points, hence the +1 and -1. With bottom 20 and ascent 7 the rows
  // run from 14 to 20, which is seven rows. Descenders lie below the rectangle and do not count as
  // a hit.
  return QRect(QPoint(left, bottom - metrics.ascent() + 1), QPoint(left + width - 1, bottom));
}

// The first pin whose name holds the model point; -1 for none.
int HitPinText(const LibraryComponent& c, const QFont& font, int x, int y) {
  const QFontMetrics metrics(PinNameFont(font));
  // Where names overlap, the pin with the lowest index wins.
  for (int n = 0; n < c.PinCount(); ++n) {
    if (PinTextRect(c, metrics, n).contains(x, y)) return n;
  }
  return -1;
}

// A model point turned by the area's orientation (a quarter turn for the turned text area).
QPoint Turn(int orientation, int x, int y) {
  const GridPoint p = RotatePoint(orientation, x, y);
  return {p.x, p.y};
}

}  // namespace

// The offset, in model units, that is added to a model point before dividing by the scale.
// DrawPlacementArea and ModelPoint both take it from here, so drawing and mouse hits agree. It is
// zero when there is no component, or neither a shape nor an AutoMacro box to centre.
QPoint CCompEditDlg::PlacementAreaOrigin(int id) const {
  const LibraryComponent* c = currentComponent;
  if (c == nullptr || (c->shape == nullptr && !c->autoMacro)) return {};
  const int o = Orientation(id);
  const double s = AreaScale(id);
  const ShapeRect r = ComponentRect(*c);
  const QPoint a = Turn(o, r.left, r.top);
  const QPoint b = Turn(o, r.right, r.bottom);
  // A turn can swap left with right or top with bottom, so the extremes are sorted out again from
  // the two turned corners.
  const int x1 = std::min(a.x(), b.x());
  const int y1 = std::min(a.y(), b.y());
  const int x2 = std::max(a.x(), b.x());
  const int y2 = std::max(a.y(), b.y());
  const QWidget& area = PlacementArea(id);
  // Area size times scale is its size in model units; half the space left over becomes the margin.
  // For 200 pixels at scale 0.5 and a rectangle from -20 to 20: (100 - 40) / 2 + 20 = 50, so model
  // x 0 lands on pixel 100, the middle.
  int x = static_cast<int>(std::trunc(area.width() * s - (x2 - x1))) / 2 - x1;
  int y = static_cast<int>(std::trunc((area.height() * s - (y2 - y1)) * 0.5 - y1));
  // The clamp comes before the pan is added: centring alone cannot give a negative origin, while
  // panning the pin area still can.
  x = std::max(x, 0);
  y = std::max(y, 0);
  if (id == kCompPinArea) {
    x += Placement().PinAreaPan.x;
    y += Placement().PinAreaPan.y;
  }
  return {x, y};
}

// A point of an area in its model units.
static QPoint ModelPoint(const CCompEditDlg& dialog, int id, QPoint point) {
  // Reverses the painter's transform in DrawPlacementArea, where pixel = (model + origin) / scale.
  // With scale 0.5 and origin 50, pixel 120 gives 60 - 50 = 10. Fractions are cut toward zero.
  const double s = AreaScale(id);
  const QPoint origin = dialog.PlacementAreaOrigin(id);
  return {static_cast<int>(std::trunc(s * point.x() - origin.x())), static_cast<int>(std::trunc(s * point.y() - origin.y()))};
}

void CCompEditDlg::DrawPlacementArea(int id, QPainter& target) {
  QWidget& area = PlacementArea(id);
  // Everything is painted into an image first and copied to the target in one step at the end. The
  // inner block ends the DrawContext before that copy.
  QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(palette().color(QPalette::Window));
  {
    DrawContext context(image);
    QPainter& painter = context.Painter();
    painter.setPen(QPen(palette().color(QPalette::Dark)));
    painter.drawRect(0, 0, image.width() - 1, image.height() - 1);
    const QRect inner(1, 1, image.width() - 2, image.height() - 2);
    painter.fillRect(inner, ColorSlotBrush(kAreaBackgroundSlot));
    const LibraryComponent* c = currentComponent;
    if (c != nullptr) {
      LibraryComponent& component = *currentComponent;
      if (component.autoMacro) {
        auto& box = component.autoMacroRect;
        // A box without width or height is given one in the component itself, not in a copy: left
        // 4 and right 4 become 4 and 10. This has to come before PlacementAreaOrigin, which
        // centres by the same rectangle.
        if (box[2] == box[0]) box[2] = static_cast<int16_t>(box[0] + kDefaultBoxSize);
        if (box[3] == box[1]) box[3] = static_cast<int16_t>(box[1] + kDefaultBoxSize);
      }
      // The clip is given in pixels, so it must be set before the painter is scaled.
      painter.setClipRect(inner);
      const double s = AreaScale(id);
      const QPoint origin = PlacementAreaOrigin(id);
      // Qt applies the later call to the coordinates first: a point is moved by the origin in
      // model units, then divided by the scale. In the other order the origin would count as
      // pixels.
      painter.scale(1.0 / s, 1.0 / s);
      painter.translate(origin);
      const int o = Orientation(id);
      const QPen ink = ColorSlotPen(ShapeObjectColor);
      if (component.autoMacro) {
        const ShapeRect r = ComponentRect(component);
        const QPoint a = Turn(o, r.left, r.top);
        const QPoint b = Turn(o, r.right, r.bottom);
        painter.setPen(ink);
        painter.setBrush(Qt::NoBrush);
        // Turned corners may arrive in swapped order; normalized() restores a rectangle with
        // positive width and height.
        painter.drawRect(QRect(a, b).normalized());
      } else if (component.shape != nullptr) {
        PinPainter pin{&context, nullptr, nullptr};
        DrawShapeData(pin, component.shape, o, 0, 0, kShapeDrawNoZoom | kShapeDrawObject);
      }
      painter.setFont(PinNameFont(painter.font()));
      painter.setPen(ink);
      if (id == kCompPinArea) {
        // The pins, with their names at their offsets.
        for (int n = 0; n < component.PinCount(); ++n) {
          const LibraryPin& pin = component.pins[static_cast<size_t>(n)];
          const int x = kGridModelUnits * pin.x;
          const int y = kGridModelUnits * pin.y;
          // The selected pin is filled red. The brush is set again for each pin, so the fill does
          // not carry over to the next one.
          painter.setBrush(n == Placement().SelectedPin ? QBrush(Qt::red) : QBrush(Qt::NoBrush));
          painter.drawRect(x - 2, y - 2, 4, 4);
          const std::string name = GetComponentPinName(&component, n);
          if (!name.empty()) painter.drawText(QPoint(x + pin.textX, y + pin.textY), QString::fromStdString(name));
        }
      } else if (component.definition != kDefinitionShort && component.definition != kDefinitionGround &&
                 component.definition != kDefinitionJumper) {
        // textBox holds two x, y pairs: indexes 0 and 1 for the normal orientation, 2 and 3 for
        // the turned one. PlaceAreaText writes the same layout.
        const QPoint at(component.textBox[static_cast<size_t>(2 * o)], component.textBox[static_cast<size_t>(2 * o + 1)]);
        int line = 0;
        // XX stands for the PART text and YY for VALUE. The line number advances just when PART is
        // shown, so VALUE sits 10 units below it, or moves up to the first line when PART is
        // hidden.
        if ((component.flags & kComponentShowPart) != 0) painter.drawText(at + QPoint(0, kTextLineStep * line++), "XX");
        if ((component.flags & kComponentShowValue) != 0) painter.drawText(at + QPoint(0, kTextLineStep * line), "YY");
      }
    }
  }
  target.drawImage(0, 0, image);
}

void CCompEditDlg::RedrawPlacementArea(int id) { PlacementArea(id).update(); }

void CCompEditDlg::DrawPlacementAreas() {
  // The area pointers start out null, so areas not yet built are skipped.
  for (QWidget* area : areas_) {
    if (area != nullptr) area->update();
  }
}

// A click in a text area puts that orientation's PART and VALUE texts at the model point.
void CCompEditDlg::PlaceAreaText(int id, QPoint p) {
  // There is no null check here; OnPlacementClick makes it before calling.
  LibraryComponent* c = currentComponent;
  const size_t o = static_cast<size_t>(Orientation(id));
  c->textBox[2 * o] = static_cast<int16_t>(p.x());
  c->textBox[2 * o + 1] = static_cast<int16_t>(p.y());
  RedrawPlacementArea(id);
  Modified = true;
}

void CCompEditDlg::OnPlacementClick(int id, QPoint point, bool double_click) {
  LibraryComponent* c = currentComponent;
  if (c == nullptr) return;
  // A click first drops any earlier box drag and pin selection. Dragging in a text area also comes
  // through here, so it clears the pin selection too.
  ResizingBox = false;
  box_drag_.reset();
  PlacementState& state = Placement();
  state.SelectedPin = -1;
  state.SelectedPinText = -1;
  last_point_ = point;
  const QPoint p = ModelPoint(*this, id, point);
  if (id != kCompPinArea) {
    PlaceAreaText(id, p);
    return;
  }
  PlacementArea(id).setFocus();
  // The pin's own square wins over a name drawn across it, so that a pin can always be moved.
  state.SelectedPin = HitPin(*c, p.x(), p.y());
  state.SelectedPinText = state.SelectedPin < 0 ? HitPinText(*c, font(), p.x(), p.y()) : -1;
  // A hit on a name selects its pin as well. Both indexes being equal is how OnPlacementDrag knows
  // to move the name; after a hit on the square, SelectedPinText stays -1 and the pin moves.
  if (state.SelectedPin < 0) state.SelectedPin = state.SelectedPinText;
  if (state.SelectedPin < 0) {
    // An edge or a corner of an AutoMacro box starts its resizing.
    if (const int handle = AutoMacroBoxHandle(*c, p.x(), p.y()); handle != 0) {
      // The flag and the drag object are set together, since OnPlacementDrag tests both before
      // resizing.
      box_drag_ = std::make_unique<AutoMacroBoxDrag>(*c, handle);
      ResizingBox = true;
      return;
    }
    // A click on empty ground offers a new pin, if the definition takes named pins. Dividing by 8
    // turns model units into grid steps, cut toward zero: 20 gives 2 and -5 gives 0.
    if (!TakesNamedPins(c->definition)) return;
    PinNameDialog(-1, static_cast<int>(std::trunc(p.x() / 8.0)), static_cast<int>(std::trunc(p.y() / 8.0)));
    return;
  }
  // A single click stops at the selection, ready for a drag; a double click goes on to the name
  // dialog.
  if (!double_click) {
    RedrawPlacementArea(id);
    return;
  }
  if (!TakesNamedPins(c->definition)) {
    ShowMessage("E", kPinNamesFixedId);
    return;
  }
  PinNameDialog(state.SelectedPin, 0, 0);
  // The dialog may have deleted or reordered pins, so the old index may no longer mean the same
  // pin.
  state.SelectedPin = -1;
  state.SelectedPinText = -1;
}

// The pin dialog's template, fields and choice for the pin (-1: a new pin) by the component's
// definition.
void CCompEditDlg::PreparePinDialog(TEXTEDIT& edit, int pin) {
  LibraryComponent& c = *currentComponent;
  const PlacementState& state = Placement();
  // No pin is found for -1, and from here on a null pointer means that a new pin is being added.
  const LibraryPin* existing = c.Pin(pin);
  edit.text = existing != nullptr ? GetComponentPinName(&c, pin) : "";
  const char kind = existing != nullptr ? static_cast<char>(std::tolower(static_cast<unsigned char>(existing->KindLetter()))) : 0;
  switch (c.definition) {
    case kDefinitionMacro:
    case kDefinitionSubcircuit: {
      edit.templateId = kPinNameAnalogDigital;
      // A new pin proposes the kind chosen for the last one added. That letter may come from a
      // component with another definition, so one that does not fit here falls back to 'a'.
      char letter = existing != nullptr ? kind : state.NewPinKind;
      edit.choice = (letter == 'a' || letter == 'd') ? letter : 'a';
      edit.flags = kInputSecondFieldFlag;
      if (existing != nullptr) edit.secondText = std::string(c.HiddenPinNode(pin));
      edit.hiddenPin = edit.secondText.empty() ? 0 : 1;
      break;
    }
    case kDefinitionLogicExpression: {
      edit.templateId = kPinNameInputOutput;
      const char letter = existing != nullptr ? kind : state.NewPinKind;
      edit.choice = (letter == 'i' || letter == 'o') ? letter : 'i';
      break;
    }
    // A delay path is a pair of pins, an input and an output. A new pin can be a path, an enable
    // or a reference, with path as the default; an existing enable or reference is edited alone;
    // clicking either pin of a path brings up both names.
    case kDefinitionPinDelay:
      if (existing == nullptr) {
        edit.templateId = kPinNamePathEnableReference;
        edit.flags = kInputSecondFieldFlag;
        edit.choice = (state.NewPinKind == 'r' || state.NewPinKind == 'e') ? state.NewPinKind : 'p';
      } else if (kind != 'i' && kind != 'o') {
        edit.templateId = kPinNameEnableReference;
        edit.choice = kind;
      } else {
        edit.templateId = kPinNamePath;
        edit.flags = kInputSecondFieldFlag;
        const auto [input, output] = FindPathPins(c, pin);
        edit.text = GetComponentPinName(&c, input);
        edit.secondText = GetComponentPinName(&c, output);
      }
      break;
    default:
      edit.templateId = kPinNamePlain;
      edit.choice = 'i';
      break;
  }
}

// Adds, renames or deletes a pin according to the dialog's answer. The grid position matters for a
// new pin alone, so callers pass zeros for an existing one. Cancel leaves the component untouched.
void CCompEditDlg::PinNameDialog(int pin, int grid_x, int grid_y) {
  LibraryComponent& c = *currentComponent;
  PlacementState& state = Placement();
  TEXTEDIT edit;
  edit.parent = this;
  edit.textLimit = 64;
  edit.secondLimit = 64;
  PreparePinDialog(edit, pin);
  const LibraryPin* existing = c.Pin(pin);
  const char kind = existing != nullptr ? static_cast<char>(std::tolower(static_cast<unsigned char>(existing->KindLetter()))) : 0;
  const int answer = RunInputDialog(edit);
  if (answer == kIdCancel) return;
  // True when the two text fields name the input and the output of a path, rather than a pin and
  // its hidden node.
  const bool named_path = c.definition == kDefinitionPinDelay && (edit.templateId == kPinNamePath ||
                                                                  (existing == nullptr && edit.choice != 'e' && edit.choice != 'r'));
  std::string node = edit.secondText;
  if (c.definition == kDefinitionMacro || c.definition == kDefinitionSubcircuit) {
    while (!node.empty() && node.front() == ' ') node.erase(node.begin());
    while (!node.empty() && node.back() == ' ') node.pop_back();
    // With the hidden pin choice off, a node name left in the field is dropped. For the other
    // definitions the second field is not a node at all, so it is cleared below.
    if (edit.hiddenPin == 0) node.clear();
  } else {
    node.clear();
  }
  if (existing == nullptr) {
    if (edit.text.empty()) return;
    char letter = static_cast<char>(edit.choice);
    if (named_path) {
      // A path adds two pins: clicked at grid 5, 3, the output goes to 5, 4 and the input to 5, 3.
      // NewPinKind is left as it was, since 'i' is not a choice made by the user.
      AppendPin(c, 'o', edit.secondText, "", grid_x, grid_y + 1);
      letter = 'i';
    } else {
      state.NewPinKind = letter;
    }
    AppendPin(c, letter, edit.text, node, grid_x, grid_y);
  } else if (answer == kInputDelete) {
    // Deleting either pin of a path removes both.
    if (named_path) {
      const auto [input, output] = FindPathPins(c, pin);
      DeletePin(c, output);
      DeletePin(c, input);
    } else {
      DeletePin(c, pin);
    }
  } else if (named_path) {
    const auto [input, output] = FindPathPins(c, pin);
    // An empty field keeps that pin's present name, so the two names can be changed separately.
    if (!edit.text.empty()) c.SetPinName(input, 'i', edit.text, "");
    if (!edit.secondText.empty()) c.SetPinName(output, 'o', edit.secondText, "");
  } else if (!edit.text.empty()) {
    // A dialog that returns no choice leaves the pin its own kind, in lower case.
    c.SetPinName(pin, static_cast<char>(edit.choice != 0 ? edit.choice : kind), edit.text, node);
  }
  SortLogicPins(c);
  Modified = true;
  ShowCurrent();
}

void CCompEditDlg::OnPlacementDrag(int id, QPoint point, Qt::MouseButtons buttons) {
  LibraryComponent* c = currentComponent;
  if (c == nullptr) return;
  PlacementState& state = Placement();
  if ((buttons & Qt::RightButton) != 0 && pan_in_pin_area_ && id == kCompPinArea) {
    // The pan is worked out from the starting point set in OnPlacementRightDown, not added up move
    // by move, so rounding does not build up over a long drag.
    state.PinAreaPan.x = static_cast<int>(std::trunc(state.PinAreaScale * (point.x() - pan_start_.x())));
    state.PinAreaPan.y = static_cast<int>(std::trunc(state.PinAreaScale * (point.y() - pan_start_.y())));
    RedrawPlacementArea(id);
    return;
  }
  if ((buttons & Qt::LeftButton) == 0) return;
  if (id != kCompPinArea) {
    // A drag in a text area is handled as a series of clicks, so the texts follow the mouse.
    OnPlacementClick(id, point, false);
    return;
  }
  const QPoint p = ModelPoint(*this, id, point);
  const int grid_x = static_cast<int>(std::trunc(p.x() / 8.0));
  const int grid_y = static_cast<int>(std::trunc(p.y() / 8.0));
  if (ResizingBox && box_drag_ != nullptr) {
    box_drag_->MoveTo(*c, grid_x, grid_y);
    // The box appears in all three areas, so all are redrawn.
    DrawPlacementAreas();
    last_point_ = point;
    Modified = true;
    return;
  }
  // The selection is kept in the shared placement state, not in the component, so the index is
  // checked against the current pin count before use.
  if (state.SelectedPin < 0 || state.SelectedPin >= c->PinCount()) return;
  LibraryPin& pin = c->pins[static_cast<size_t>(state.SelectedPin)];
  if (state.SelectedPinText == state.SelectedPin) {
    // The name was picked: it moves, the pin stays.
    pin.textX = static_cast<int16_t>(p.x() - kGridModelUnits * pin.x);
    pin.textY = static_cast<int16_t>(p.y() - kGridModelUnits * pin.y);
  } else if (!c->autoMacro || AutoMacroPinHasStub(*c, grid_x, grid_y)) {
    // A pin of an AutoMacro box must stay outside the box, where it has a stub to draw.
    pin.x = static_cast<int16_t>(grid_x);
    pin.y = static_cast<int16_t>(grid_y);
  }
  if (c->autoMacro) DrawPlacementAreas();
  RedrawPlacementArea(id);
  last_point_ = point;
  Modified = true;
}

void CCompEditDlg::OnPlacementButtonUp(int) {
  if (ResizingBox) DrawPlacementAreas();
  ResizingBox = false;
  box_drag_.reset();
}

void CCompEditDlg::OnPlacementRightDown(int id, QPoint point) {
  pan_in_pin_area_ = id == kCompPinArea;
  const PlacementState& state = Placement();
  // Moves the starting point back by the present pan, so a new drag carries on from it. With pan
  // 30, scale 0.5 and a press at pixel 100, the start is 40; moving to 110 gives 0.5 * 70 = 35.
  pan_start_ = point - QPoint(static_cast<int>(state.PinAreaPan.x / state.PinAreaScale), static_cast<int>(state.PinAreaPan.y / state.PinAreaScale));
}
