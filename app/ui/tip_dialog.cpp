#include "app/ui/tip_dialog.h"

#include <climits>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/tips_file.h"
#include "app/ui/program_icon.h"
#include "core/string_table.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr char kTipFace[] = "Arial";
// Room between the tip's frame and its text, and between the dialog's edge and the frame.
constexpr int kTextMargin = 3;
constexpr int kTipMargin = 10;
constexpr int kProgramNameId = 5356;
constexpr char kAboutVersion[] = "Version 6.00";
constexpr char kAboutLine[] = "Circuit design and simulation";

DialogPosition tip_position;

// The program's default text height in pixels.
int DefaultTextHeight() { return QFontMetrics(QApplication::font()).height(); }

QFont FaceAtHeight(int pixels) {
  QFont font(QString::fromLatin1(kTipFace));
  font.setPixelSize(pixels);
  return font;
}

constexpr int kTipTextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

}  // namespace

// ---- CTip

CTip::CTip(QWidget* parent) : QWidget(parent) { SetControlId(*this, kTipWindowId); }

void CTip::SetText(std::optional<std::string> text) {
  text_ = std::move(text);
  update();
}

QFont CTip::TitleFont() const { return FaceAtHeight(static_cast<int>(DefaultTextHeight() * 1.2)); }

QFont CTip::BodyFont() const { return FaceAtHeight(DefaultTextHeight()); }

int CTip::DrawnHeight() const {
  if (!text_) return 0;
  const QRect area = rect().adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
  const QString title = QString::fromLatin1(TipTitle(*text_));
  const QString body = QString::fromLatin1(TipBody(*text_));
  const int title_height = QFontMetrics(TitleFont()).boundingRect(area, kTipTextFlags, title).height();
  const int body_height = QFontMetrics(BodyFont()).boundingRect(area, kTipTextFlags, body).height();
  return title_height + body_height;
}

void CTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  if (!text_) return;
  QRect area = rect().adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
  // The text is single-byte: each byte is one character.
  painter.setFont(TitleFont());
  QRect drawn;
  painter.drawText(area, kTipTextFlags, QString::fromLatin1(TipTitle(*text_)), &drawn);
  area.setTop(area.top() + drawn.height());
  painter.setFont(BodyFont());
  painter.drawText(area, kTipTextFlags, QString::fromLatin1(TipBody(*text_)));
}

// ---- CTipDlg

CTipDlg::CTipDlg(QWidget* parent) : CDialog2(kTipTemplate, &tip_position, parent) {
  setWindowTitle(QStringLiteral("Tip of the Day"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kTipMargin, kTipMargin, kTipMargin, kTipMargin);
  tip_ = new CTip(this);
  tip_->setMinimumSize(420, 190);
  layout->addWidget(tip_, 1);
  auto* row = new QHBoxLayout();
  show_box_ = new QCheckBox(QStringLiteral("&Show tips at startup"), this);
  SetControlId(*show_box_, kTipShowId);
  row->addWidget(show_box_);
  row->addStretch();
  for (const auto& [id, text] : {std::pair{kTipNextId, "&Next Tip"}, std::pair{kTipCloseId, "&Close"}}) {
    auto* button = new QPushButton(QString::fromUtf8(text), this);
    SetControlId(*button, id);
    row->addWidget(button);
  }
  layout->addLayout(row);
  auto* close = static_cast<QPushButton*>(Control(kTipCloseId));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(static_cast<QPushButton*>(Control(kTipNextId)), &QPushButton::clicked, this, [this] { NextTip(); });
}

bool CTipDlg::OnInitDialog() {
  CDialog2::OnInitDialog();
  show_box_->setChecked(show != 0);
  NextTip();
  return true;
}

void CTipDlg::NextTip() {
  int32_t& index = Tips().index;
  tip_->SetText(LoadTips(TipsFilePath(), index));
  index = index == INT32_MAX ? 0 : index + 1;
}

void CTipDlg::OnOK() {
  show = show_box_->isChecked() ? 1 : 0;
  CDialog2::OnOK();
}

void ShowTipOfTheDay(QWidget* parent) {
  CTipDlg dialog(parent);
  dialog.show = Tips().show;
  dialog.DoModal();
  Tips().show = dialog.show;
}

// ---- CAboutDlg

std::string AboutText() {
  return StringText(kProgramNameId) + " " + kAboutVersion + "\n" + kAboutLine;
}

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog2(kAboutTemplate, nullptr, parent) {
  setWindowTitle(QString::fromStdString("About " + StringText(kProgramNameId)));
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  auto* icon = new QLabel(this);
  icon->setPixmap(ProgramIcon().pixmap(32, 32));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* text = new QLabel(QString::fromStdString(AboutText()), this);
  text->setAlignment(Qt::AlignCenter);
  SetControlId(*text, kAboutTextId);
  row->addWidget(text, 1);
  layout->addLayout(row);
  layout->addLayout(MakeButtonRow(*this, {{kIdOk, "OK"}}));
  connect(static_cast<QPushButton*>(Control(kIdOk)), &QPushButton::clicked, this, [this] { OnOK(); });
}
