// CMainFrame, the program's one main window: the menu bar and the client area of the document
// windows. It receives every menu and accelerator command first: commands from 32000 stand for
// the components of the loaded libraries; everything else goes the framework's way (the active
// document frame, which asks its view first, then the main frame's own commands, then the
// application). Its close and destroy carry out the program's shut-down.
#pragma once

#include <string>
#include <vector>

#include <QRect>

#include "core/message_subjects.h"
#include "platform/ui/mdi_main_frame.h"

constexpr int kFirstComponentCommand = 32000;

class CMainFrame : public MdiMainFrame, public MessageWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  // Loads the frame resources: the main menu, the icon, the frame's accelerator table and the
  // caption. False when the menu cannot be built.
  bool LoadFrame();

  bool OnCommand(int id) override;
  // The component-placement command for ids 32000 and up.
  void OnDynamicCommand(int id);
  // Alt+Z: the Statistics dialog, modal.
  void OnShowStatistics();

  void OnClose() override;
  void OnDestroy() override;
  void OnDropFiles(const std::vector<std::string>& files) override;

  // The main frame owns messages that have no window of their own.
  int WindowKind() const override { return 0; }
  std::string FrameTitle() const override { return {}; }

  // The Dynamic DC mode (0 off).
  int dynamic_dc = 0;
};

// The one main frame; null before it is created and after it is destroyed.
extern CMainFrame* TheMainFrame;

// True while an analysis is set up on the current circuit and the Dynamic DC mode is off.
bool AnalysisIsActive();

// Restores a window when it is minimised, activates it and brings it to the top.
void ActivateWindow(QWidget& window);

// Repaints the main window with its frame and all its children at once.
void RedrawMainFrame();

// The same for the main frame's client area (where document frames are placed).
QRect ClampRectToMainFrame(const QRect& rect);
