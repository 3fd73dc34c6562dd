// CComponentToolBar, one of the main window's nine component palettes: a dockable bar listing
// the library components of its palette, so that one click chooses the component to place. It
// shows a list while it floats or is docked at a side, and a drop-down combo box while it is
// docked at the top or bottom; both controls hold the same names and the same selection.
#pragma once

#include <array>
#include <vector>

#include <QDockWidget>

#include "app/component_palettes.h"

class QComboBox;
class QListWidget;
class QMainWindow;
struct LibraryComponent;

class CComponentToolBar : public QDockWidget {
 public:
  // Palette `index` (0-8) of the frame: bar id 14950 + index, palette number index + 1.
  CComponentToolBar(QMainWindow& frame, int index);

  int index() const { return index_; }
  int palette_number() const { return index_ + 1; }
  int count() const { return static_cast<int>(components_.size()); }
  const std::vector<LibraryComponent*>& components() const { return components_; }
  bool list_mode() const { return list_mode_; }
  QListWidget& List() const { return *list_; }
  QComboBox& Combo() const { return *combo_; }
  const PaletteSizes& sizes() const { return sizes_; }

  // Lists the palette's components of the loaded libraries afresh, sizes the controls, shows the
  // control of the present mode and shows or hides the bar by its visible setting (a palette
  // with no component is hidden and its setting becomes 0). False when memory runs out (the bar
  // is then closed and "Insufficient memory." shown).
  bool FillList();
  void FillControls();
  void ComputeSizes();
  // The floating window's title and the tooltip of its controls: the palette's name.
  void UpdateTitle();
  void ShowCombo();
  void ShowList();
  // The list on a side or floating, the combo box at the top or bottom.
  void FollowDockPlace();

  // The chosen entry becomes the selected one and the component chosen for placement; the
  // topmost document window goes to Component mode.
  void ChooseEntry(int entry);

  // Disabled (and, floating, hidden) during an analysis run (slot 0) or a demonstration
  // (slot 1); each slot is restored on its own.
  void Suspend(int slot);
  void Restore(int slot);

  // The user's choice to show the palette, as saved with the bar layout.
  int visible_setting = 0;
  int selected = 0;

 protected:
  void enterEvent(QEnterEvent* event) override;

 private:
  void ShowHint(const std::string& text);

  int index_;
  bool list_mode_ = true;
  std::vector<LibraryComponent*> components_;
  QListWidget* list_;
  QComboBox* combo_;
  PaletteSizes sizes_;
  std::array<bool, 2> suspended_{};
};

// Applies `show` to a palette (delayed, as the frame lays out its bars later).
void ShowPaletteBar(CComponentToolBar& bar, bool show);
