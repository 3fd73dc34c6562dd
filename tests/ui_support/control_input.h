// Driving dialog controls by their ids in tests: clicks on buttons and text typed into fields.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "platform/ui/control_ids.h"

inline void ClickControl(QWidget& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(FindControl(dialog, id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

// Replaces the field's text by typing the characters, so that its length limit holds.
inline void TypeIntoControl(QWidget& dialog, int id, const char* text) {
  auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, id));
  ASSERT_NE(field, nullptr) << id;
  field->clear();
  for (const char* c = text; *c != 0; ++c) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(*c)));
    QApplication::sendEvent(field, &press);
  }
}
