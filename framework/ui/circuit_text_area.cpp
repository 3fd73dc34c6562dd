/*
 * Builds the text area's base and gives it its child id.
 */
#include "framework/ui/circuit_text_area.h"

#include "platform/ui/control_ids.h"

CircuitTextArea::CircuitTextArea(QWidget* parent) : QAbstractScrollArea(parent) {
  SetControlId(*this, kTextAreaControlId);
}
