// What the filter designer's pages share: the controls they make (labelled fields, radio and
// check buttons, each carrying its dialog control id) and reading and setting them by id.
#pragma once

#include <string>

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>
#include <QWidget>

#include "framework/ui/dialog_base.h"
#include "platform/ui/control_ids.h"

namespace filter_controls {

template <typename T>
T* Make(QWidget& parent, int id, const char* text = nullptr) {
  auto* widget = new T(&parent);
  if (text != nullptr) SetControlText(*widget, text);
  if (id != 0) SetControlId(*widget, id);
  return widget;
}

inline bool Checked(const QWidget& page, int id) {
  const auto* button = qobject_cast<const QAbstractButton*>(FindControl(page, id));
  return button != nullptr && button->isChecked();
}

inline void SetCheckedControl(QWidget& page, int id, bool on) {
  if (auto* button = qobject_cast<QAbstractButton*>(FindControl(page, id))) button->setChecked(on);
}

inline void EnableControl(QWidget& page, int id, bool enabled) {
  if (QWidget* control = FindControl(page, id)) control->setEnabled(enabled);
}

inline void ShowControl(QWidget& page, int id, bool shown) {
  if (QWidget* control = FindControl(page, id)) control->setVisible(shown);
}

inline std::string Text(const QWidget& page, int id) {
  const QWidget* control = FindControl(page, id);
  return control != nullptr ? ControlText(*control) : std::string();
}

// A row of a grid: the name label, the field and the unit label (none when `unit` is null).
inline CPropertyEdit* AddField(QWidget& parent, QGridLayout& grid, int row, int nameId, const char* name, int fieldId,
                               int unitId, const char* unit) {
  grid.addWidget(Make<QLabel>(parent, nameId, name), row, 0);
  auto* field = Make<CPropertyEdit>(parent, fieldId);
  field->setMinimumWidth(70);
  grid.addWidget(field, row, 1);
  if (unit != nullptr) grid.addWidget(Make<QLabel>(parent, unitId, unit), row, 2);
  return field;
}

}  // namespace filter_controls
