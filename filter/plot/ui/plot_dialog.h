// A modeless dialog that hosts one 2D plot view with the view's tool bar (CPlotDlg), and the plot
// view made for it (CPlotDraw). The dialog opens beside its parent, or where and as large as it
// was when it last closed; the view has the first claim on every command, so the tool bar's
// buttons and the view's keys work inside the dialog; Enter, Esc, the close box and the Close
// command all close it. Closing destroys the window; the position and size it had are kept by
// its owner for the next opening.
#pragma once

#include <QRect>
#include <QSize>

#include "framework/ui/dialog_base.h"
#include "platform/ui/command_target.h"
#include "plots/ui/plot_view.h"

class CDrawToolBar;

// The program's Close button id.
constexpr int kCommandCloseDialog = 23;

// The plot view of a dialog: the 2D plot drawing on a light grey window, in Cursor mode from the
// start. Changing the mode repaints only when Cursor mode is entered or left (the cursor labels
// change the layout); a derived view computes its data in RebuildData.
class CPlotDraw : public CAPDraw {
 public:
  CPlotDraw();

  uint32_t& DisplayOptions() override { return displayOptions; }
  void SetMode(int new_mode) override;
  // Computes the plot's data and draws it.
  virtual void RebuildData() {}

  uint32_t displayOptions = 0;

 private:
  // The Scale and Cursor mode commands: Cursor mode places the cursors first when they have no
  // place yet.
  void ChangePlotMode(int new_mode);
};

// Where a plot dialog opens: right of its parent's rectangle, as wide as the parent is high
// (narrower when the work area ends sooner); against the work area's right edge instead when
// less than half of that width is left. A saved size (both sides above 0) replaces the size.
QRect PlotDialogRect(const QRect& parent, const QRect& workArea, const QSize& saved);

class CPlotDlg : public CDialog2, public CommandTarget {
 public:
  // `savedSize` belongs to the owner and outlives the window; null: no size is kept.
  CPlotDlg(int templateId, DialogPosition* position, QSize* savedSize, QWidget* parent);
  ~CPlotDlg() override;

  CPlotDraw* View() const { return view_; }
  CDrawToolBar* ToolBar() const { return toolBar_; }

  // Places the dialog, computes and draws the plot, gives the view the focus.
  bool OnInitDialog() override;
  void OnOK() override { CloseDialog(); }
  void OnCancel() override { CloseDialog(); }
  // Keeps the position and size, then destroys the window (later, once its events are done).
  void CloseDialog();
  // The tool bar's buttons take their states from the view's commands (the owner's idle pass).
  void IdleUpdateToolBar();

  // The view first, then the dialog's own commands.
  bool RouteCommand(int id) override;
  bool RouteUpdate(int id, CommandState& state) override;
  bool RouteHasHandler(int id) const override;

 protected:
  // The derived dialog's view, made its child with its tool bar; called from its constructor.
  void HostView(CPlotDraw& view);
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void LayOut();

  CPlotDraw* view_ = nullptr;
  CDrawToolBar* toolBar_ = nullptr;
  QSize* savedSize_;
  bool closing_ = false;
};
