#include "framework/ui/circuit_text_area.h"

#include <algorithm>

#include <QTextCursor>

#include "platform/ui/control_ids.h"
#include "platform/ui/system_clipboard.h"

namespace {

std::string WithCrLf(QString text) {
  // The control separates paragraphs with U+2029 in selections and LF in its plain text.
  text.replace(QChar(0x2029), QLatin1Char('\n'));
  text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return text.toStdString();
}

QString WithLf(const std::string& text) {
  QString converted = QString::fromStdString(text);
  converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return converted;
}

}  // namespace

CircuitTextArea::CircuitTextArea(QWidget* parent) : QPlainTextEdit(parent) {
  SetControlId(*this, kTextAreaControlId);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  connect(this, &QPlainTextEdit::undoAvailable, this, [this](bool available) { can_undo_ = available; });
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!setting_text_ && onTextChanged) onTextChanged();
  });
}

std::string CircuitTextArea::GetText() const { return WithCrLf(toPlainText()); }

void CircuitTextArea::SetText(const std::string& text) {
  setting_text_ = true;
  setPlainText(WithLf(text));
  setting_text_ = false;
}

std::string CircuitTextArea::GetSelText() const { return WithCrLf(textCursor().selectedText()); }

int CircuitTextArea::DocumentPosition(int position) const {
  // The control keeps one character per line break where the text has CR LF.
  const std::string text = GetText();
  const size_t end = std::min(text.size(), static_cast<size_t>(std::max(position, 0)));
  int document_position = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] != '\r') ++document_position;
  }
  return document_position;
}

void CircuitTextArea::SetSel(int start, int end) {
  QTextCursor cursor = textCursor();
  const int length = static_cast<int>(toPlainText().size());
  cursor.setPosition(DocumentPosition(start));
  cursor.setPosition(end < 0 ? length : DocumentPosition(end), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

void CircuitTextArea::Copy() {
  if (HasSelection()) PutClipboardText(GetSelText());
}

void CircuitTextArea::Cut() {
  if (!HasSelection() || isReadOnly()) return;
  Copy();
  textCursor().removeSelectedText();
}

void CircuitTextArea::Paste() {
  if (isReadOnly()) return;
  const std::optional<std::string> text = GetClipboardText();
  if (text) insertPlainText(WithLf(*text));
}

void CircuitTextArea::Clear() {
  if (!isReadOnly()) textCursor().removeSelectedText();
}

void CircuitTextArea::Undo() { undo(); }
