/*
 * Places a one-line edit box over an attribute's text and writes the result back when the edit
 * ends. The constructor scales the font to the zoom and BoxRect maps the text's rectangle to view
 * pixels. Enter, Esc, loss of focus and CloseAttributeEditor all lead to EndAttributeEdit, which
 * does its work once per box.
 */
#include "editors/schematic/ui/attribute_text_editor.h"

#include <algorithm>
#include <cmath>

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPalette>

#include "circuit/attribute.h"
#include "circuit/attribute_names.h"
#include "circuit/schematic_item.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/ui/schematic_text.h"
#include "editors/schematic/attribute_editing.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "platform/ui/control_ids.h"

namespace {

// The pane that shows the item's page: the active pane when it does, else the first.
int PaneShowingPage(const CCirDraw& view, int page) {
  // If no visible pane shows the page, the active pane is returned all the same, so the caller
  // gets a usable index.
  if (view.paneCurrentPage[static_cast<size_t>(view.activePane)] == page && view.IsPaneVisible(view.activePane)) {
    return view.activePane;
  }
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (view.IsPaneVisible(pane) && view.paneCurrentPage[static_cast<size_t>(pane)] == page) return pane;
  }
  return view.activePane;
}

}  // namespace

CParamEdit::CParamEdit(CCirDraw& view, SchematicItem& item, ComponentAttribute& attribute)
    : QLineEdit(&view), view_(view), item_(item), attribute_(attribute) {
  SetControlId(*this, kAttributeTextEditorId);
  setObjectName("attributeTextEditor");
  // The attribute's font at the view's zoom (eighths per pixel).
  QFont font = FontOfSpec(attribute.font);
  // Qt gives a pixel size of -1 for a font set in points, hence the two branches. Adding 0.99
  // before truncation rounds most fractions up: size 20 at zoom 8 gives 2.5, then 3.49, so 3.
  const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
  const int scaled = std::max(1, static_cast<int>(size / std::max(view.zoom, 0.01) + 0.99));
  if (font.pixelSize() > 0) {
    font.setPixelSize(scaled);
  } else {
    font.setPointSize(scaled);
  }
  setFont(font);
  QPalette colors = palette();
  colors.setColor(QPalette::Text, ColorSlotColor(attribute.font.colorSlot));
  colors.setColor(QPalette::Base, ColorSlotColor(view.Document().windowData.backgroundColor));
  setPalette(colors);
  setText(QString::fromStdString(attribute.value));
  setGeometry(BoxRect());
  // The box only grows: a shorter text leaves the width as it is.
  connect(this, &QLineEdit::textEdited, this, [this] {
    const QRect wanted = BoxRect();
    if (wanted.width() > width()) setGeometry(wanted);
  });
}

QRect CParamEdit::BoxRect() const {
  const QRect text = GetAttributeTextRect(item_, attribute_);  // eighths
  const int pane = PaneShowingPage(view_, item_.page);
  const QRect pane_rect = view_.PaneRect(pane);
  const QPoint origin = view_.PaneScrollPos(pane);
  const double zoom = std::max(view_.zoom, 0.01);
  const QFontMetrics metrics(font());
  const int height = metrics.height();
  // With the text at 800, the scroll position at 80 and zoom 8, the box starts (800 - 80) / 8 = 90
  // pixels into the pane. A font height of 15 then adds 15 to the width and moves the left edge
  // out by 5.
  QRect box(pane_rect.left() + static_cast<int>((text.left() - origin.x()) / zoom),
            pane_rect.top() + static_cast<int>((text.top() - origin.y()) / zoom), 0, 0);
  const int width = std::max(static_cast<int>(text.width() / zoom), metrics.horizontalAdvance(this->text()));
  box.setWidth(width + height);
  box.setHeight(height);
  box.adjust(-height / 3, -3, 0, 2);
  box.setRight(std::min(box.right(), view_.width() - 1));
  return box;
}

void CParamEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    EndAttributeEdit();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CParamEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  EndAttributeEdit();
}

void CParamEdit::EndAttributeEdit() {
  // Hiding the box can take its focus away and call this again through focusOutEvent; the flag
  // makes that second call do nothing.
  if (!active_) return;
  active_ = false;
  std::string text = this->text().toStdString();
  if (text != attribute_.value) {
    // The undo copy is taken before the attribute is written, and only for a changed text.
    view_.KeepForUndo(EditUndo::kObject, &item_);
    if (IsModelAttributeId(attribute_.id) && text.size() > kModelNameLimit) text.resize(kModelNameLimit);
    if (attribute_.id == kAttrGate) text = CleanGateText(text);
    SetAttributeText(&attribute_, text);
    item_.attributesChanged = 1;
    item_.boxStale = 1;
    view_.Edit(kEditCircuit);
    view_.netlistStale = 1;
  }
  hide();
  view_.FinishEdit();
  view_.setFocus();
  // This may be running inside the box's own event handler, so deletion waits for the event loop.
  deleteLater();
}

CParamEdit* OpenAttributeTextEditor(const CCirDraw& view) {
  // A box that has ended is hidden but may still await deletion, so only a visible one counts as
  // open.
  for (CParamEdit* editor : view.findChildren<CParamEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (editor->isVisible()) return editor;
  }
  return nullptr;
}

CParamEdit* OpenAttributeEditor(CCirDraw& view, SchematicItem& item, ComponentAttribute& attribute) {
  CloseAttributeEditor(view);
  auto* editor = new CParamEdit(view, item, attribute);
  editor->show();
  editor->setFocus();
  return editor;
}

void CloseAttributeEditor(CCirDraw& view) {
  if (CParamEdit* editor = OpenAttributeTextEditor(view)) editor->EndAttributeEdit();
}
