// The controls of the plot windows' colour pages, built into a page in one layout: the "Objects"
// list of the window's coloured elements, the "Color" group of 64 swatches for the selected one
// and, on the pages of windows with curves (the analysis plot, the performance plot), the
// "Waveform Line" box with the line's own swatches, width, pattern and the Rainbow box. Moving
// the mouse over an entry of the list shows that entry's prompt in the sheet's hint line.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include <QObject>

#include "plots/waveform_rows.h"

class CPattern;
class CPropertyPage2;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

// Control ids of the colour pages.
constexpr int kIdColorGroup = 20200;
constexpr int kIdColorWidth = 20205;
constexpr int kIdColorRainbow = 20206;
constexpr int kIdColorPattern = 15683;
constexpr int kIdColorGrid = 19800;      // + colour slot 0-63: the "Color" swatches
constexpr int kIdLineColorGrid = 19865;  // + colour slot 0-63: the "Waveform Line" swatches

class ColorPageControls : public QObject {
 public:
  // Builds the controls into the page (which has no layout yet): the list with `list_id`, and
  // with `waveform_lines` the line box.
  ColorPageControls(CPropertyPage2& page, int list_id, bool waveform_lines);

  // A swatch pressed: `slot` 0-63, `line` for the waveform line's swatches. The width, pattern
  // and Rainbow controls edit the style `current_line` gives (none: they do nothing), then call
  // `changed`.
  void Connect(std::function<void(int slot, bool line)> pressed, std::function<WaveformStyle*()> current_line,
               std::function<void()> changed);
  // The line controls show a waveform's style and are enabled (Rainbow only when allowed), or
  // with none are cleared and disabled.
  void ShowLineStyle(const WaveformStyle* style, bool rainbow_allowed);
  // The prompt (string id, 0 none) of each list entry, shown while the mouse is over it.
  void SetEntryPrompts(std::vector<int> prompts) { prompts_ = std::move(prompts); }

  QListWidget* list = nullptr;
  QGroupBox* colorGroup = nullptr;
  std::array<QPushButton*, 64> colorSwatches{};
  QGroupBox* lineBox = nullptr;
  std::array<QPushButton*, 64> lineSwatches{};
  QComboBox* width = nullptr;
  CPattern* pattern = nullptr;
  QCheckBox* rainbow = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CPropertyPage2& page_;
  std::vector<int> prompts_;
};
