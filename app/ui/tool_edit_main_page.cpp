#include "app/ui/tool_edit_main_page.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/ui/main_frame.h"
#include "circuit/component_libraries.h"
#include "core/show_message.h"
#include "framework/ui/button_glyphs.h"
#include "libraries/components/ui/find_dialogs.h"
#include "platform/ui/control_ids.h"

// The enlarged picture of a component button whose glyph cells the mouse paints.
class CGlyphEditArea : public QWidget {
 public:
  explicit CGlyphEditArea(CToolEditMainPage& page) : QWidget(&page), page_(page) {
    setMinimumSize(kButtonPictureWidth * 5 + 4, kButtonPictureHeight * 5 + 4);
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const int button = page_.SelectedComponentButton();
    if (button == -1) return;
    QPainter painter(this);
    const QImage glyph = ComponentGlyphImage(page_.WorkingGlyph(button), palette().color(QPalette::ButtonText), 1);
    painter.drawImage(Picture(), MakeButtonBitmap(glyph));
  }
  void mousePressEvent(QMouseEvent* event) override {
    int column = 0;
    int row = 0;
    if (CellAt(event->position().toPoint(), column, row)) page_.GlyphPress(column, row);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    int column = 0;
    int row = 0;
    if ((event->buttons() & Qt::LeftButton) != 0 && CellAt(event->position().toPoint(), column, row)) {
      page_.GlyphMove(column, row);
    }
  }

 private:
  // The picture fills the area less two pixels on each side.
  QRect Picture() const { return rect().adjusted(2, 2, -2, -2); }
  // The glyph cell under a point: the picture's cell less the glyph's offset in the picture.
  bool CellAt(QPoint point, int& column, int& row) const {
    const QRect picture = Picture();
    if (!picture.contains(point)) return false;
    const double cell_width = static_cast<double>(picture.width()) / kButtonPictureWidth;
    const double cell_height = static_cast<double>(picture.height()) / kButtonPictureHeight;
    column = static_cast<int>((point.x() - picture.left()) / cell_width) - kGlyphOffsetInPicture;
    row = static_cast<int>((point.y() - picture.top()) / cell_height) - kGlyphOffsetInPicture;
    return true;
  }

  CToolEditMainPage& page_;
};

CToolEditMainPage::CToolEditMainPage(CMainFrame& frame)
    : CToolEditPage(kMainToolBarPageTemplate, MainButtonRecords(), nullptr, nullptr), frame_(frame) {
  show_bar_ = new QCheckBox(QStringLiteral("Show Tool Bar"), this);
  SetControlId(*show_bar_, kShowToolBarBox);
  ButtonsColumn().addWidget(show_bar_);
  auto* component_row = new QHBoxLayout;
  glyph_area_ = new CGlyphEditArea(*this);
  SetControlId(*glyph_area_, kGlyphEditorArea);
  component_row->addWidget(glyph_area_);
  auto* name_column = new QVBoxLayout;
  name_edit_ = new QLineEdit(this);
  SetControlId(*name_edit_, kComponentNameEdit);
  name_column->addWidget(name_edit_);
  browse_ = new QPushButton(QStringLiteral("Browse..."), this);
  SetControlId(*browse_, kBrowseComponentButton);
  name_column->addWidget(browse_);
  name_column->addStretch(1);
  component_row->addLayout(name_column, 1);
  ButtonsColumn().addLayout(component_row);

  connect(show_bar_, &QCheckBox::clicked, this, [this](bool checked) {
    const int record = SelectedRecord();
    if (record == -1) return;
    const int bar = working_[static_cast<size_t>(record)].group;
    if (bar < 0 || bar >= kMainBarCount) return;
    working_bars_[static_cast<size_t>(bar)] = checked ? 1 : 0;
    MarkModified();
  });
  connect(name_edit_, &QLineEdit::editingFinished, this, [this] { StoreEditedName(); });
  connect(browse_, &QPushButton::clicked, this, [this] { BrowseForComponent(); });
}

CToolEditMainPage::~CToolEditMainPage() = default;

bool CToolEditMainPage::OnInitDialog() {
  // The bar flags start as the bars show now.
  for (int bar = 0; bar < kMainBarCount; ++bar) {
    const QToolBar* tool_bar = frame_.MainBar(bar);
    frame_.BarVisibleSetting(bar) = tool_bar != nullptr && !tool_bar->isHidden() ? 1 : 0;
    opening_bars_[static_cast<size_t>(bar)] = frame_.BarVisibleSetting(bar);
  }
  working_bars_ = opening_bars_;
  opening_glyphs_ = ComponentButtonState().glyphs;
  working_glyphs_ = opening_glyphs_;
  opening_names_ = ComponentButtonState().names;
  working_names_ = opening_names_;
  return CToolEditPage::OnInitDialog();
}

int CToolEditMainPage::SelectedComponentButton() const {
  const int record = SelectedRecord();
  if (record == -1) return -1;
  const int command = working_[static_cast<size_t>(record)].command;
  const int button = command - kFirstComponentButtonCommand;
  return button >= 0 && button < kComponentButtonCount ? button : -1;
}

QIcon CToolEditMainPage::RecordIcon(const ButtonRecord& record, const QColor& ink) const {
  const int button = record.command - kFirstComponentButtonCommand;
  if (button < 0 || button >= kComponentButtonCount) return CToolEditPage::RecordIcon(record, ink);
  return QIcon(QPixmap::fromImage(ComponentGlyphImage(working_glyphs_[static_cast<size_t>(button)], ink, 1)));
}

void CToolEditMainPage::ShowSelectedButton() {
  CToolEditPage::ShowSelectedButton();
  const int record = SelectedRecord();
  const int bar = record == -1 ? -1 : working_[static_cast<size_t>(record)].group;
  show_bar_->setEnabled(bar >= 0 && bar < kMainBarCount);
  show_bar_->setChecked(bar >= 0 && bar < kMainBarCount && working_bars_[static_cast<size_t>(bar)] != 0);
  const int button = SelectedComponentButton();
  const bool component = button != -1;
  glyph_area_->setVisible(component);
  name_edit_->setVisible(component);
  browse_->setVisible(component);
  if (component) name_edit_->setText(QString::fromStdString(working_names_[static_cast<size_t>(button)]));
  last_column_ = -1;
  last_row_ = -1;
  glyph_area_->update();
}

void CToolEditMainPage::SetDefaults(bool use_defaults) {
  // Component buttons without a working name stay hidden; every main bar shows.
  SetDefaultButtonVisibility(working_, use_defaults, &working_names_);
  working_bars_.fill(1);
  ShowSelectedButton();
  MarkModified();
}

void CToolEditMainPage::StoreEditedName() {
  const int button = SelectedComponentButton();
  if (button == -1) return;
  const std::string text = name_edit_->text().trimmed().toStdString();
  if (text == working_names_[static_cast<size_t>(button)]) return;
  working_names_[static_cast<size_t>(button)] = text;
  MarkModified();
}

void CToolEditMainPage::BrowseForComponent() {
  const int button = SelectedComponentButton();
  if (button == -1) return;
  const LibraryComponent* component = PromptFindComponent(this, false, name_edit_->text().toStdString());
  if (component == nullptr) return;
  working_names_[static_cast<size_t>(button)] = component->name;
  name_edit_->setText(QString::fromStdString(component->name));
  MarkModified();
}

void CToolEditMainPage::GlyphPress(int column, int row) {
  const int button = SelectedComponentButton();
  if (button == -1 || column < 0 || column >= kGlyphColumns || row < 0 || row >= kGlyphRows) return;
  int32_t& bits = working_glyphs_[static_cast<size_t>(button)][static_cast<size_t>(row)];
  bits ^= int32_t{1} << column;
  paint_value_ = (bits >> column) & 1;
  last_column_ = column;
  last_row_ = row;
  GlyphChanged();
}

void CToolEditMainPage::GlyphMove(int column, int row) {
  const int button = SelectedComponentButton();
  if (button == -1 || column < 0 || column >= kGlyphColumns || row < 0 || row >= kGlyphRows) return;
  if (column == last_column_ && row == last_row_) return;
  int32_t& bits = working_glyphs_[static_cast<size_t>(button)][static_cast<size_t>(row)];
  const int32_t bit = int32_t{1} << column;
  bits = paint_value_ != 0 ? (bits | bit) : (bits & ~bit);
  last_column_ = column;
  last_row_ = row;
  GlyphChanged();
}

void CToolEditMainPage::GlyphChanged() {
  glyph_area_->update();
  RefreshButtonPictures();
  MarkModified();
}

void CToolEditMainPage::ApplyToBars(const std::array<std::string, kComponentButtonCount>& names,
                                    const std::array<ButtonGlyph, kComponentButtonCount>& glyphs,
                                    const std::array<int, kMainBarCount>& bars) {
  ComponentButtonState().names = names;
  ComponentButtonState().glyphs = glyphs;
  ResolvePaletteComponents(LoadedComponentNames());
  for (int bar = 0; bar < kMainBarCount; ++bar) frame_.BarVisibleSetting(bar) = bars[static_cast<size_t>(bar)];
  frame_.RebuildToolBarBitmaps();
  frame_.UpdateToolBarButtons(true);
}

void CToolEditMainPage::OnOK() {
  StoreEditedName();
  // Every named component button must name a component of the libraries; a hidden one without a
  // name is fine. The first that fails is shown and nothing is applied.
  for (int button = 0; button < kComponentButtonCount; ++button) {
    const int record = MainRecordOfComponentButton(button);
    if (record == -1) continue;
    const std::string& name = working_names_[static_cast<size_t>(button)];
    const bool hidden = working_[static_cast<size_t>(record)].visible == 0;
    if ((hidden && name.empty()) || (!name.empty() && FindComponent(name) != nullptr)) continue;
    if (Sheet() != nullptr) {
      for (int index = 0; index < Sheet()->PageCount(); ++index) {
        if (Sheet()->Page(index) == this) Sheet()->SetActivePage(index);
      }
    }
    SelectRecord(record);
    ShowMessage("PE", static_cast<MessageWindow*>(&frame_), kErrorComponentNameNotFound);
    if (Sheet() != nullptr) Sheet()->Refuse();
    return;
  }
  CToolEditPage::OnOK();
  ApplyToBars(working_names_, working_glyphs_, working_bars_);
}

void CToolEditMainPage::OnCancel() {
  const bool applied = pageApplied;
  CToolEditPage::OnCancel();
  if (applied) ApplyToBars(opening_names_, opening_glyphs_, opening_bars_);
}
