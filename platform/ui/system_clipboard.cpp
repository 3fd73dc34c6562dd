/*
 * Writes text to the clipboard in two formats, reads it back, and writes pictures. Without an
 * application object, writes do nothing and reads report no text.
 */
#include "platform/ui/system_clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

const char kProgramClipboardFormat[] = "application/x-quanterel-text";

namespace {

QClipboard* Clipboard() { return QApplication::instance() != nullptr ? QApplication::clipboard() : nullptr; }

}  // namespace

void PutClipboardText(const std::string& text) {
  QClipboard* clipboard = Clipboard();
  if (clipboard == nullptr) return;
  auto* data = new QMimeData;
  // The explicit size keeps zero bytes inside the text.
  data->setData(QString::fromLatin1(kProgramClipboardFormat), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  QString plain = QString::fromStdString(text);
  // Only CR LF pairs change: "a\r\nb" becomes "a\nb", while a lone CR stays.
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  data->setText(plain);
  clipboard->setMimeData(data);  // the clipboard owns the data
}

bool ClipboardHasText() {
  QClipboard* clipboard = Clipboard();
  if (clipboard == nullptr) return false;
  const QMimeData* data = clipboard->mimeData();
  return data != nullptr && (data->hasFormat(QString::fromLatin1(kProgramClipboardFormat)) || data->hasText());
}

std::optional<std::string> GetClipboardText() {
  QClipboard* clipboard = Clipboard();
  if (clipboard == nullptr) return std::nullopt;
  const QMimeData* data = clipboard->mimeData();
  if (data == nullptr) return std::nullopt;
  const QString own_format = QString::fromLatin1(kProgramClipboardFormat);
  // The own format comes first because the plain copy has lost its CRs.
  if (data->hasFormat(own_format)) return data->data(own_format).toStdString();
  if (data->hasText()) return data->text().toStdString();
  return std::nullopt;
}

void PutClipboardImage(const QImage& image) {
  QClipboard* clipboard = Clipboard();
  // A null image leaves the clipboard's present contents in place.
  if (clipboard == nullptr || image.isNull()) return;
  clipboard->setImage(image);
}
