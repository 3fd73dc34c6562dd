/*
 * Builds and runs a modal box for one finished message. MessageBoxSink::Show picks the owner and
 * creates the box; the constructor measures the text with the font's metrics and places icon,
 * list, help panel and buttons by hand, without a Qt layout. DoModal then enters the event loop,
 * and a click on a button other than Help ends it with that button's id as the result. Help
 * instead grows or shrinks the window in place. The button ids live in a widget property, through
 * which the query and click methods find their button.
 */
#include "framework/ui/message_box.h"

#include "core/floating_point_flags.h"

#include <algorithm>
#include <climits>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include "core/message_buttons.h"
#include "core/message_help_file.h"
#include "core/message_subjects.h"
#include "platform/ui/modal_depth.h"

namespace {

// Returns a reference to one static function object, so the setter and DoModal share it; it is
// created on first use.
std::function<void(CMyMessageBoxDlg&)>& TestHook() {
  static std::function<void(CMyMessageBoxDlg&)> hook;
  return hook;
}

// Layout constants of the box, in pixels unless named in dialog units.
constexpr int kTextLeft = 12;            // m: left edge of the message text
constexpr int kTextTop = 12;             // t: top edge of the message text
constexpr int kButtonWidthUnits = 42;    // a button is 42 by 14 dialog units
constexpr int kButtonHeightUnits = 14;
constexpr int kHelpMinWidthUnits = 240;  // a box with Help is at least this wide
constexpr int kIconSize = 32;
constexpr int kHelpPanelLines = 8;
// Counted in bytes of the joined line, with the label and the tab included.
constexpr size_t kListLineLimit = 99;

// Dialog units to pixels from the font's average character width and height.
int UnitsToPixelsX(int units, const QFontMetrics& metrics) { return units * metrics.averageCharWidth() / 4; }
// Integer division drops fractions: with a font 16 pixels high, 14 units give 14 * 16 / 8 = 28
// pixels.
int UnitsToPixelsY(int units, const QFontMetrics& metrics) { return units * metrics.height() / 8; }

// Used both to measure and to draw the text. Flags that differed between the two would break lines
// at other places than the measured rectangle allows for.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextExpandTabs;

// The message text: drawn with word breaks and expanded tabs, so that it looks as it was
// measured; "&" is shown as it is.
class MessageTextWidget : public QWidget {
 public:
  MessageTextWidget(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), kTextFlags, text_);
  }

 private:
  QString text_;
};

// Looks at the second hex digit alone: 0x34 gives 0x30, the warning icon. The caller tests for a
// zero digit first, so the default case serves the remaining nonzero values.
QStyle::StandardPixmap IconOfStyle(int style) {
  switch (style & 0xF0) {
    case 0x10:
      return QStyle::SP_MessageBoxCritical;
    case 0x20:
      return QStyle::SP_MessageBoxQuestion;
    case 0x30:
      return QStyle::SP_MessageBoxWarning;
    default:
      return QStyle::SP_MessageBoxInformation;
  }
}

// A message without an id, or a program without a help file name, is ruled out before the file is
// searched.
bool HelpAvailable(int message_id) {
  return message_id != 0 && !MessageHelpFile().empty() && HasMessageHelpText(MessageHelpFile(), message_id);
}

}  // namespace

// An empty function removes the hook, because DoModal tests it before use.
void SetMessageBoxTestHook(std::function<void(CMyMessageBoxDlg&)> hook) { TestHook() = std::move(hook); }

// Keeps a reference to the message, not a copy, so the message must outlive the box. The owner may
// be a child control; its top-level window becomes the parent. The box is fully laid out when the
// constructor returns.
CMyMessageBoxDlg::CMyMessageBoxDlg(const MessageSpec& message, QWidget* owner)
    : QDialog(owner != nullptr ? owner->window() : nullptr), message_(message) {
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  OnInitDialog();
}

void CMyMessageBoxDlg::OnInitDialog() {
  const QFontMetrics metrics(font());
  const int bw = UnitsToPixelsX(kButtonWidthUnits, metrics);
  const int bh = UnitsToPixelsY(kButtonHeightUnits, metrics);

  std::vector<int> button_ids(MessageBoxButtons(message_.style).begin(), MessageBoxButtons(message_.style).end());
  const bool help = HelpAvailable(message_.messageId);
  // Help is appended last, so it stands at the right end of the button row.
  if (help) button_ids.push_back(kButtonHelp);

  // The context list: one line "label<TAB>value" a context line, in a list of its own.
  int list_width = 0;
  int list_height = 0;
  if (message_.listMode && !message_.contextLines.empty()) {
    QString joined;
    int value_width = 0;
    int label_width = 0;
    for (const MessageContextLine& line : message_.contextLines) {
      std::string shown = line.label + "\t" + line.text;
      if (shown.size() > kListLineLimit) shown.resize(kListLineLimit);
      if (!joined.isEmpty()) joined += '\n';
      joined += QString::fromStdString(shown);
      value_width = std::max(value_width, metrics.horizontalAdvance(QString::fromStdString(line.text)));
      label_width = std::max(label_width, metrics.horizontalAdvance(QString::fromStdString(line.label)));
    }
    // The tab stop lies two average characters past the widest label, which lines the values up in
    // one column: a widest label of 80 pixels and an average of 7 give 94.
    label_width += 2 * metrics.averageCharWidth();
    list_ = new QPlainTextEdit(this);
    list_->setReadOnly(true);
    list_->setLineWrapMode(QPlainTextEdit::NoWrap);
    list_->setTabStopDistance(label_width);
    list_->setPlainText(joined);
    // Border and document margin count on both sides: 1 and 4 pixels give 2 * (1 + 4) = 10.
    const int frame = 2 * (list_->frameWidth() + static_cast<int>(list_->document()->documentMargin()));
    list_width = label_width + value_width + 4 + frame;
    list_height = metrics.height() * static_cast<int>(message_.contextLines.size()) + 4 + frame;
  }

  // Created even when the box has no Help button, since HelpText reads it without a null check.
  help_ = new QPlainTextEdit(this);
  help_->setReadOnly(true);
  help_->hide();
  help_panel_height_ = metrics.height() * kHelpPanelLines;

  const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
  const QRect work = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  setWindowTitle(QString::fromStdString(message_.caption));

  // The text: at most two thirds of the screen wide (word breaks) and two thirds high.
  const int max_width = work.width() * 2 / 3;
  const QString text = QString::fromStdString(message_.text);
  // The height is practically unlimited here, so the full wrapped height is measured before it is
  // capped; half of INT_MAX leaves room for additions to it.
  const QRect measured = metrics.boundingRect(QRect(0, 0, max_width, INT_MAX / 2), kTextFlags, text);
  const int text_width = std::min(measured.width() + 5, max_width);
  const int text_height = std::min(measured.height() + 4, work.height() * 2 / 3);

  int icon_offset = 0;
  if ((message_.style & 0xF0) != 0) {
    icon_ = new QLabel(this);
    icon_->setPixmap(style()->standardIcon(IconOfStyle(message_.style)).pixmap(kIconSize, kIconSize));
    icon_->setGeometry(8, 8, kIconSize, kIconSize);
    icon_offset = kIconSize + 8;
  }

  // The list does not wrap, so lines wider than this cap are reached by scrolling.
  list_width = std::min(list_width, max_width);
  const int count = static_cast<int>(button_ids.size());
  // The widest need wins. With an average character of 7 pixels a button is 73 wide: a text of 200
  // with an icon asks for 280, three buttons for 255, and a Help button raises the result to 240 *
  // 7 / 4 = 420.
  int content_width = std::max(text_width, list_width) + 40 + icon_offset;
  if (help) content_width = std::max(content_width, UnitsToPixelsX(kHelpMinWidthUnits, metrics));
  content_width = std::max(content_width, (bw + kTextLeft) * count);
  const int client_height =
      std::max(kTextTop + text_height, icon_ != nullptr ? 8 + kIconSize : 0) +
      (list_ != nullptr ? list_height + 4 : 0) + (count > 0 ? 2 * bh : 0);
  const int client_width = content_width;

  // Placed from the screen centre by the message's offsets (percent of half the screen), kept on
  // the screen.
  int x = (work.width() - client_width) / 2 + static_cast<int>(work.width() * 0.5 * message_.offsetX / 100);
  int y = (work.height() - client_height) / 2 + static_cast<int>(work.height() * 0.5 * message_.offsetY / 100);
  // An offset may push the box off the screen: with a work height of 1080, a box of 200 and offset
  // -100, y is 440 - 540 = -100 and becomes 0. The inner max keeps the upper bound from going
  // negative for a box larger than the screen, as std::clamp needs low <= high.
  x = std::clamp(x, 0, std::max(0, work.width() - client_width));
  y = std::clamp(y, 0, std::max(0, work.height() - client_height));
  // x and y are relative to the work area, so its origin is added back. The fixed size matters
  // because the children are placed once and would not follow a resize.
  setGeometry(work.x() + x, work.y() + y, client_width, client_height);
  setFixedSize(client_width, client_height);

  text_ = new MessageTextWidget(text, this);
  text_->setGeometry(icon_offset + (client_width - icon_offset - text_width) / 2, kTextTop, text_width, text_height);
  if (list_ != nullptr) {
    list_->setGeometry((client_width - list_width) / 2, kTextTop + text_height + 4, list_width, list_height);
  }

  // Equal gaps before, between and after the buttons: 400 pixels with three buttons of 73 give
  // (400 - 219) / 4 = 45, so they start at 45, 163 and 281.
  const int gap = count > 0 ? (client_width - bw * count) / (count + 1) : 0;
  for (int i = 0; i < count; ++i) {
    // AddButton searches buttons_ for an earlier default button, so each one must be stored before
    // the next is made.
    buttons_.push_back(AddButton(button_ids[i], gap * (i + 1) + bw * i, client_height - bh - 8, bw, bh));
  }
  if (!buttons_.empty()) buttons_.front()->setFocus();
}

QPushButton* CMyMessageBoxDlg::AddButton(int id, int x, int y, int width, int height) {
  const MessageButtonText* label = FindMessageButtonText(id);
  auto* button = new QPushButton(QString::fromUtf8(label != nullptr ? label->text : ""), this);
  button->setProperty("qntr_button_id", id);
  // Lets whichever button has the keyboard focus answer Enter.
  button->setAutoDefault(true);
  // The first button of the default kind (OK, Retry, Yes, Yes to All) answers Enter.
  const bool has_default =
      std::any_of(buttons_.begin(), buttons_.end(), [](const QPushButton* b) { return b->isDefault(); });
  if (label != nullptr && label->is_default && !has_default) button->setDefault(true);
  button->setGeometry(x, y, std::max(width, button->sizeHint().width()), height);
  // Help must not close the box; the other buttons pass their id to done, which makes it the
  // result of exec.
  if (id == kButtonHelp) {
    connect(button, &QPushButton::clicked, this, [this] { OnHelpButton(); });
  } else {
    connect(button, &QPushButton::clicked, this, [this, id] { OnButton(id); });
  }
  return button;
}

void CMyMessageBoxDlg::OnHelpButton() {
  QPushButton* help_button = nullptr;
  for (QPushButton* button : buttons_) {
    if (button->property("qntr_button_id").toInt() == kButtonHelp) help_button = button;
  }
  if (help_button == nullptr) return;
  if (!help_shown_) {
    // Taken before the box grows. Folding restores just the size, so a box the user has moved
    // meanwhile stays where it is.
    saved_geometry_ = geometry();
    const int grown = height() + help_panel_height_ + 6;
    setFixedSize(width(), grown);
    // For a box 200 high, a button row ending at pixel 191 and a panel of 128, the box grows to
    // 334 and the panel covers 197 to 324.
    help_->setGeometry(20, help_button->geometry().bottom() + 6, width() - 40, help_panel_height_);
    help_->setPlainText(QString::fromStdString(LoadMessageHelpText(MessageHelpFile(), message_.messageId).value_or("")));
    help_->show();
    help_shown_ = true;
  } else {
    help_->hide();
    setFixedSize(saved_geometry_.size());
    help_shown_ = false;
  }
}

int CMyMessageBoxDlg::DoModal() {
  ModalDepthScope modal;
  // exec blocks, so the hook is queued beforehand; the zero timer fires once the modal loop is
  // running. The guarded pointer covers a box destroyed before or during the hook.
  if (TestHook()) {
    QPointer<CMyMessageBoxDlg> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self.isNull()) return;
      TestHook()(*self);
      // An answered box is already hidden by done; one still visible was left open and is closed
      // with answer 2.
      if (!self.isNull() && self->isVisible()) self->reject();
    });
  }
  return exec();
}

std::vector<int> CMyMessageBoxDlg::ButtonIds() const {
  std::vector<int> ids;
  for (const QPushButton* button : buttons_) ids.push_back(button->property("qntr_button_id").toInt());
  return ids;
}

std::string CMyMessageBoxDlg::ButtonText(int id) const {
  for (const QPushButton* button : buttons_) {
    if (button->property("qntr_button_id").toInt() == id) return button->text().toStdString();
  }
  return {};
}

bool CMyMessageBoxDlg::IsListShown() const { return list_ != nullptr && !list_->isHidden(); }

std::string CMyMessageBoxDlg::HelpText() const { return help_->toPlainText().toStdString(); }

// The click is handled before this returns, so the box has its answer by then, unless the button
// was Help.
bool CMyMessageBoxDlg::ClickButton(int id) {
  for (QPushButton* button : buttons_) {
    if (button->property("qntr_button_id").toInt() == id) {
      button->click();
      return true;
    }
  }
  return false;
}

int MessageBoxSink::Show(const MessageSpec& message) {
  // A message may come in the middle of a computation (a warning of the netlist build): what the
  // box's own drawing does to the floating-point flags is none of that computation's faults.
  const KeepFloatingPointFlags keep;
  // Null when the message has no owner or its owner is not a widget. The active window then stands
  // in; if that is null too, the box has no parent and uses the primary screen.
  QWidget* owner = dynamic_cast<QWidget*>(message.owner);
  if (owner == nullptr) owner = QApplication::activeWindow();
  CMyMessageBoxDlg box(message, owner);
  return box.DoModal();
}

void MessageBoxSink::PlaySound(int) { QApplication::beep(); }
