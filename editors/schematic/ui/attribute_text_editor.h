// Editing one attribute text in place: a double click on a component's attribute text opens a
// one-line edit box over it, in the attribute's font at the view's zoom. Enter, Esc, or the
// box losing the focus ends the edit and applies the text (Esc applies it too); a changed text
// is one undo step. The box widens while the text grows, never past the view's right edge.
#pragma once

#include <QLineEdit>

class CCirDraw;
struct ComponentAttribute;
struct SchematicItem;

constexpr int kAttributeTextEditorId = 10;

class CParamEdit : public QLineEdit {
 public:
  CParamEdit(CCirDraw& view, SchematicItem& item, ComponentAttribute& attribute);

  // Applies the text and removes the box.
  void EndAttributeEdit();
  SchematicItem& Item() const { return item_; }
  ComponentAttribute& Attribute() const { return attribute_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The box's rectangle in the view for the present text.
  QRect BoxRect() const;

  CCirDraw& view_;
  SchematicItem& item_;
  ComponentAttribute& attribute_;
  bool active_ = true;
};

// Opens the box over the attribute (ending one open in the view first).
CParamEdit* OpenAttributeEditor(CCirDraw& view, SchematicItem& item, ComponentAttribute& attribute);
// Ends the view's open box, if any.
void CloseAttributeEditor(CCirDraw& view);
// The view's open box, or null.
CParamEdit* OpenAttributeTextEditor(const CCirDraw& view);
