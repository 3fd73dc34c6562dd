/*
 * Keeps each control's numeric id in a dynamic Qt property on the widget itself, so the widget
 * tree is the only lookup structure. FindControl walks that tree level by level and compares ids
 * through ControlIdOf. The two text functions find the right accessor by trying one widget class
 * after another, and leave other widgets alone.
 */
#include "platform/ui/control_ids.h"

#include <QVariant>
#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

constexpr char kControlIdProperty[] = "qntr_control_id";

}  // namespace

void SetControlId(QWidget& control, int id) { control.setProperty(kControlIdProperty, id); }

int ControlIdOf(const QObject& object) {
  const QVariant id = object.property(kControlIdProperty);
  // A widget that was never given an id has an invalid property value and reads as 0, so
  // FindControl with id 0 returns the first descendant without an id.
  return id.isValid() ? id.toInt() : 0;
}

QWidget* FindControl(const QWidget& window, int id) {
  // Breadth first: a dialog's own controls are found before those of a sheet embedded in it.
  QList<QWidget*> level = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  while (!level.isEmpty()) {
    QList<QWidget*> next;
    for (QWidget* child : level) {
      if (ControlIdOf(*child) == id) return child;
      next += child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }
    level = std::move(next);
  }
  return nullptr;
}

std::string ControlText(const QWidget& control) {
  if (auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit->text().toStdString();
  if (auto* text = qobject_cast<const QPlainTextEdit*>(&control)) return text->toPlainText().toStdString();
  if (auto* label = qobject_cast<const QLabel*>(&control)) return label->text().toStdString();
  if (auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text().toStdString();
  // The current entry is read from any combo box, while SetControlText writes only to an editable
  // one.
  if (auto* combo = qobject_cast<const QComboBox*>(&control)) return combo->currentText().toStdString();
  return {};
}

void SetControlText(QWidget& control, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
    edit->setText(shown);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(&control)) {
    plain->setPlainText(shown);
  } else if (auto* label = qobject_cast<QLabel*>(&control)) {
    label->setText(shown);
  } else if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
    button->setText(shown);
  } else if (auto* combo = qobject_cast<QComboBox*>(&control); combo != nullptr && combo->isEditable()) {
    combo->setEditText(shown);
  }
}
