// The designer's design page worked with the mouse and the keyboard on a sheet of its own: which
// fields and radios it shows and enables, entries it refuses, the requirements picture, the stage
// list and the "Default" button; and where the response plot opens beside its owner.
#include "filter/ui/filter_sheet.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "filter/plot/ui/plot_dialog.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "platform/ui/control_ids.h"
#include "tests/ui_support/recorded_messages.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/sheet_input.h"

namespace {

class FilterDesignPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartRecordingWindowedTest(sink_);
    InitProgramColors();
    sheet_ = std::make_unique<CActiveFilterSheet>(nullptr);
    sheet_->show();
    sheet_->activateWindow();
    QApplication::processEvents();
  }
  void TearDown() override {
    sheet_.reset();
    ResetMessageRoutes();
    ResetProgramState();
  }

  QWidget& Sheet() { return *sheet_; }
  std::string Field(int id) { return ControlText(*FindControl(Sheet(), id)); }
  bool Enabled(int id) { return FindControl(Sheet(), id)->isEnabled(); }
  bool Shown(int id) { return FindControl(Sheet(), id)->isVisible(); }
  bool Checked(int id) { return static_cast<QAbstractButton*>(FindControl(Sheet(), id))->isChecked(); }
  void Click(int id) {
    ClickControlAsUser(Sheet(), id);
    QApplication::processEvents();
  }
  void TypeAndTab(int id, const char* text) {
    TypeInto(Sheet(), id, text);
    KeyClick(*FindControl(Sheet(), id), Qt::Key_Tab);
    QApplication::processEvents();
  }
  // Whether the picture shows some pixel of the colour slot.
  bool PictureShows(int slot) {
    const QImage image = sheet_->designPage.TemplatePicture().toImage();
    const QRgb rgb = QColor::fromRgb(ColorSlotRgb(slot) & 0xFF, (ColorSlotRgb(slot) >> 8) & 0xFF,
                                     (ColorSlotRgb(slot) >> 16) & 0xFF).rgb();
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF)) return true;
      }
    }
    return false;
  }

  std::vector<int> MessageIds() const {
    std::vector<int> ids;
    for (const RecordedMessage& m : sink_.Messages()) ids.push_back(m.message_id);
    return ids;
  }

  RecordingMessageSink sink_;
  std::unique_ptr<CActiveFilterSheet> sheet_;
};

constexpr int kLowPassRipple = 16241;
constexpr int kLowPassStopband = 16244;
constexpr int kSteepness = 16224;
constexpr int kYellowSlot = 11;

}  // namespace

// Butterworth shows the half-power point in its disabled ripple fields; another response shows
// the ripple typed before, even after a Butterworth design. A ripple of 0 is out of range and an
// order of 40 or 1 too: the field shows the stored value again.
TEST_F(FilterDesignPageTest, RippleAndOrderFieldsKeepTheirValues) {
  EXPECT_EQ(Field(kLowPassRipple), "3.0103");
  EXPECT_FALSE(Enabled(kLowPassRipple));
  Click(kFilterResponseRadio + kResponseChebyshev);
  EXPECT_TRUE(Enabled(kLowPassRipple));
  TypeAndTab(kLowPassRipple, "1");
  EXPECT_EQ(sheet_->Spec.LowPassMode1.PassbandRipple, 1);
  TypeAndTab(kLowPassRipple, "0");
  EXPECT_EQ(Field(kLowPassRipple), "1");
  Click(kFilterResponseRadio + kResponseButterworth);
  EXPECT_EQ(Field(kLowPassRipple), "3.0103");
  Click(kFilterResponseRadio + kResponseChebyshev);
  EXPECT_EQ(Field(kLowPassRipple), "1");

  Click(kFilterMode2Radio);
  for (const char* refused : {"40", "1"}) {
    TypeAndTab(kLowHighOrderField, refused);
    EXPECT_EQ(Field(kLowHighOrderField), "2") << refused;
  }
  TypeAndTab(kLowHighOrderField, "5");
  // A fifth-order low-pass: two pole pairs and the first-order stage, whose Q and zero show ".".
  CFLTEditGrid& grid = sheet_->designPage.Grid();
  ASSERT_EQ(grid.topLevelItemCount(), 3);
  EXPECT_EQ(grid.GetCellText(2, grid.Q0Column), ".");
  EXPECT_EQ(grid.GetCellText(2, grid.FNColumn), ".");
  EXPECT_EQ(sheet_->Gain[3], 1.0);
  EXPECT_TRUE(sink_.Messages().empty());
}

// Delay selects Mode 2 and allows Bessel but not Elliptic; another type turns Bessel back into
// Butterworth. The steepness field is there for Elliptic in Mode 2 only.
TEST_F(FilterDesignPageTest, ResponsesAndModesEachTypeAllows) {
  EXPECT_FALSE(Enabled(kFilterResponseRadio + kResponseBessel));
  Click(kFilterResponseRadio + kResponseElliptic);
  EXPECT_FALSE(Shown(kSteepness));
  Click(kFilterMode2Radio);
  EXPECT_TRUE(Shown(kSteepness));
  Click(kFilterTypeRadio + kFilterDelay);
  EXPECT_TRUE(Checked(kFilterMode2Radio));
  EXPECT_FALSE(Enabled(kFilterMode1Radio));
  EXPECT_TRUE(Checked(kFilterResponseRadio + kResponseButterworth));
  EXPECT_FALSE(Enabled(kFilterResponseRadio + kResponseElliptic));
  EXPECT_TRUE(Enabled(kFilterResponseRadio + kResponseBessel));
  EXPECT_TRUE(Shown(kDelayField));
  EXPECT_FALSE(Enabled(kDelayOrderField));
  Click(kFilterResponseRadio + kResponseBessel);
  EXPECT_EQ(sheet_->Spec.Response, kResponseBessel);
  Click(kFilterTypeRadio + kFilterLowPass);
  EXPECT_TRUE(Checked(kFilterResponseRadio + kResponseButterworth));
  EXPECT_EQ(sheet_->Spec.Response, kResponseButterworth);
  EXPECT_TRUE(sink_.Messages().empty());
}

// A stopband below the passband cannot be designed: the design says so, and the page goes back
// to the last requirements that designed. The picture shows the requirements in Mode 1 only, and
// "Default" puts every field back.
TEST_F(FilterDesignPageTest, RefusedRequirementsPictureAndDefault) {
  EXPECT_TRUE(PictureShows(kYellowSlot));
  EXPECT_TRUE(SaveScreenshot(Sheet(), "filter_design_page"));
  TypeAndTab(kLowPassStopband, "500");
  EXPECT_EQ(MessageIds(), std::vector<int>{13633});
  EXPECT_EQ(Field(kLowPassStopband), "2000");
  EXPECT_EQ(sheet_->Spec.LowPassMode1.Stopband, 2000);

  TypeAndTab(kLowPassPassbandField, "1500");
  Click(kFilterMode2Radio);
  EXPECT_FALSE(PictureShows(kYellowSlot));
  Click(kFilterDefaultButton);
  EXPECT_TRUE(Checked(kFilterMode1Radio));
  EXPECT_EQ(Field(kLowPassPassbandField), "1000");
  EXPECT_EQ(sheet_->Spec.LowPassMode1.Passband, 1000);
  EXPECT_TRUE(PictureShows(kYellowSlot));
}

// The plot opens right of its owner, as wide as the owner is high; against the work area's right
// edge when less than half that width is left; at its last size when both sides were kept.
TEST(PlotDialogPlacementTest, BesideTheOwnerOrAgainstTheScreenEdge) {
  struct Case {
    int workRight;
    QSize saved;
    QRect want;
  };
  const QRect parent(100, 50, 400, 300);
  for (const Case& c : {Case{1280, {}, {500, 50, 300, 300}}, Case{650, {}, {500, 50, 150, 300}},
                        Case{600, {}, {300, 50, 300, 300}}, Case{1280, {400, 0}, {500, 50, 300, 300}},
                        Case{1280, {320, 240}, {500, 50, 320, 240}}}) {
    EXPECT_EQ(PlotDialogRect(parent, QRect(0, 0, c.workRight, 1000), c.saved), c.want) << c.workRight;
  }
}
