// The digital path-delay view of a schematic: a modeless list of the signal paths of the
// circuit's digital part (all paths, the paths from one part, or the paths between two parts),
// each with its rise and fall delays; the selected path is highlighted on the schematic. While it
// is open the circuit's digital tables stay built, the main menus are disabled, and the schematic
// (whose parts the paths point at) can be neither edited nor closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QPointer>

#include "core/format_code.h"
#include "digital/digital_paths.h"
#include "framework/ui/dialog_base.h"
#include "netlist/digital_path_rows.h"

class CCirDraw;
class DigitalPathBuild;
class QListWidget;
struct SchematicItem;

constexpr int kCommandShowAllPaths = 17453;
constexpr int kModePointToEndPaths = 17582;
constexpr int kModePointToPointPaths = 17583;

constexpr int kDigitalTraceTemplate = 333;
constexpr int kDigitalTraceList = 101;
constexpr int kDigitalTraceClose = 23;
constexpr int kDigitalTraceColor = 31;
constexpr int kDigitalTracePrint = 200;

class CDigitalTraceDlg : public CDialog2 {
 public:
  // The view of a built circuit: no from or to part lists every path, a from part the paths
  // starting there, both the paths from one to the other.
  CDigitalTraceDlg(CCirDraw& view, std::unique_ptr<DigitalPathBuild> build, SchematicItem* from, SchematicItem* to);
  ~CDigitalTraceDlg() override;

  bool OnInitDialog() override;
  void OnCancel() override;
  void OnClose();
  // Highlights the path of the selected row (none for the header row).
  void OnSelectPath();
  void OnColor();
  void OnPrint();

  CCirDraw* View() const { return view_; }
  // Lets go of the schematic (which is going away) without drawing on it again.
  void ForgetView() { view_ = nullptr; }
  QListWidget* PathList() const { return list_; }
  const std::vector<DigitalPath>& Paths() const { return paths_; }
  const std::vector<DigitalPathRow>& Rows() const { return rows_; }

 private:
  void FillPathList();
  // Takes the highlight away, releases the build and enables the main menus again (once).
  void Finish();
  void SetMainMenusEnabled(bool enabled);

  QPointer<CCirDraw> view_;
  std::unique_ptr<DigitalPathBuild> build_;
  SchematicItem* from_ = nullptr;
  SchematicItem* to_ = nullptr;
  QListWidget* list_ = nullptr;
  QFont font_;
  std::vector<DigitalPath> paths_;
  std::vector<DigitalPathRow> rows_;
  bool textWasReadOnly_ = false;
};

// The open view, or null.
CDigitalTraceDlg* DigitalTraceDialog();
// Opens the view on the schematic (or brings the open one to the top). The netlist is built
// first; a build error is reported by the build and no view opens.
void ShowDigitalPathView(CCirDraw& view, SchematicItem* from, SchematicItem* to);
// The schematic's click in the Point to End and Point to Point Paths modes: a digital part
// opens the paths from it; in Point to Point the first click picks the start part and the second
// the end part.
void PickDigitalPathPart(CCirDraw& view, SchematicItem* part, bool point_to_point);
// Closes the open view when it shows the schematic (the schematic is going away).
void CloseDigitalPathViewOf(CCirDraw& view);
// Maps Show All Paths onto the schematic view.
void MapDigitalPathCommands(CCirDraw& view);
// The number format of the delays (the program sets it to its preferences' path delay format).
void SetPathDelayFormat(const FormatCode* format);
