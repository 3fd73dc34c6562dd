// The designer's last page ("Options"): the number formats of the generated texts, the curves
// of the response plot and how many points it has, where the circuit goes (a new or the current
// schematic, as a circuit or as a macro), which texts it carries, and the macro's name, which
// "Auto" builds from the requirements. A format or plot change redraws the open plot at once.
#pragma once

#include "framework/ui/dialog_base.h"
#include "framework/ui/input_dialogs.h"

class CFilterSheet;

constexpr int kFilterOptionsTemplate = 16452;
// Controls.
constexpr int kPolynomialFormatBase = 0;   // 5801-5805
constexpr int kComponentFormatBase = 5;    // 5806-5810
constexpr int kPlotGainCheck = 16309;
constexpr int kPlotPhaseCheck = 16310;
constexpr int kPlotGroupDelayCheck = 16311;
constexpr int kSeparatePlotsCheck = 16312;
constexpr int kDataPointsField = 16313;
constexpr int kSaveToNewRadio = 16314;
constexpr int kSaveToCurrentRadio = 16315;
constexpr int kShowTitleCheck = 16316;
constexpr int kShowPolynomialCheck = 16317;
constexpr int kCreateCircuitRadio = 16318;
constexpr int kCreateMacroRadio = 16319;
constexpr int kMacroNameField = 16320;
constexpr int kAutoMacroNameCheck = 16321;

class CFilterOptionsPage : public CPropertyPage2 {
 public:
  explicit CFilterOptionsPage(CFilterSheet& sheet);

  bool OnInitDialog() override;
  void OnOK() override;
  void ShowOptions();
  // The controls into the filter.
  void StoreOptions();
  // The macro name is typed only for a macro without "Auto"; "Auto" only for a macro.
  void EnableMacroControls();
  void OnAutoClicked();
  void OnOptionChanged();
  // The filter's macro name into its field.
  void ShowMacroName();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CFilterSheet& sheet_;
  CFormatCtrl polynomialFormat_;
  CFormatCtrl componentFormat_;
  bool ready_ = false;
};
