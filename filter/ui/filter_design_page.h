// The designer's first page ("Design"): the filter's type, response and way of giving its
// requirements (mode 1 from the pass and stop bands, mode 2 with the order given), the
// requirement fields of that choice, the order each response would need, a picture of the
// requirements, and the stages of the design ("Poles and Zeros"). Every change is stored and the
// filter designed again at once; an entry the design refuses goes back to the last requirements
// that designed.
#pragma once

#include <array>

#include <QLabel>

#include "filter/ui/filter_edit_grid.h"
#include "framework/ui/dialog_base.h"

class CFilterSheet;
class QButtonGroup;
struct FilterSpec;

constexpr int kFilterDesignTemplate = 16101;
// Controls.
constexpr int kFilterTypeRadio = 16200;       // 16200-16204 Low-Pass .. Delay
constexpr int kFilterResponseRadio = 16205;   // 16205-16209 Butterworth .. Inverse Chebyshev
constexpr int kFilterOrderLabel = 16210;      // 16210-16214 the order of each response
constexpr int kFilterMode1Radio = 16292;
constexpr int kFilterMode2Radio = 16293;
constexpr int kFilterTemplatePicture = 16199;
constexpr int kFilterStageGrid = 16180;
// The requirement fields whose texts name an automatic macro.
constexpr int kLowHighCutoffField = 16221;
constexpr int kLowHighOrderField = 16223;
constexpr int kBandNotchCentreField = 16231;
constexpr int kBandNotchOrderField = 16233;
constexpr int kLowPassPassbandField = 16242;
constexpr int kLowPassStopbandField = 16244;
constexpr int kBandpassCentreField = 16250;
constexpr int kBandpassStopbandField = 16255;
constexpr int kNotchCentreField = 16260;
constexpr int kNotchStopbandField = 16265;
constexpr int kHighPassPassbandField = 16272;
constexpr int kHighPassStopbandField = 16274;
constexpr int kDelayOrderField = 16281;
constexpr int kDelayField = 16282;

// A refresh moves the focus and so sets off further lost-focus handling: none starts while one
// runs.
extern int DesignRefreshBusy;

class CFilterDesignPage : public CPropertyPage2 {
 public:
  explicit CFilterDesignPage(CFilterSheet& sheet);

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Stores the page, previews the orders, designs (the last good requirements back when the
  // design refuses), recomputes an open plot, and fills the stage grid.
  void RedesignAndFillGrid();
  void ShowSpecRadios();
  void ShowSpecFields();
  // Which requirement group, radios and fields are shown and enabled.
  void UpdateSpecificationControls();
  void DrawFilterTemplate();
  // The page into the filter's requirements (every group, not only the shown one).
  void StoreSpecification();
  void ShowResponseOrders();
  // Every change ends here: the stage values follow the requirements again, and the filter is
  // designed.
  void ChangeRefresh();

  CFLTEditGrid& Grid() { return grid_; }
  // The picture of the requirements as last drawn.
  const QPixmap& TemplatePicture() const { return picture_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void OnTypeClicked(int type);
  void OnResponseClicked(int response);
  void OnModeClicked(int mode);
  void OnSpecFieldKillFocus(QWidget& field);
  void ShowModeRadio();
  // A requirement field whose edit is not yet stored is stored now.
  void CommitFocusedField();

  CFilterSheet& sheet_;
  FilterSpec& spec_;
  CFLTEditGrid grid_;
  QLabel* pictureLabel_ = nullptr;
  QPixmap picture_;
  // The ripples as they were before Butterworth was chosen (whose design keeps none of its own):
  // choosing another response shows them again.
  std::array<double, 6> ripplesBeforeButterworth_{};
  bool ripplesKept_ = false;
  bool ready_ = false;
};
