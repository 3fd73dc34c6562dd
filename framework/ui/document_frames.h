// Finding, placing and showing the document frames in the main frame's client area: the top
// document frame, activating a frame, showing it maximised or fitted to the client area, and
// the placement record of a frame (CMDIFrame::GetPlacement, AdjustForFrameEdges).
#pragma once

#include <QRect>

class CDraw;
class CMDIFrame;
class QMdiArea;
class QWidget;

// Show commands of a placement and of ShowDocumentFrame.
constexpr int kShowHide = 0;
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

// The client area that holds the document frames (the application's main window's), or null.
QMdiArea* MainDocumentArea();

// The topmost document frame (one with a view) in the client area; while an analysis probes its
// circuit, the active one. Null when there is none.
CMDIFrame* GetTopDocumentFrame();
CDraw* GetTopDocumentView();
// The document frame that is this window, or null.
CMDIFrame* FindFrameByWindow(const QWidget* window);

// Activates the main window, restores the frame when minimised, brings it to the top and makes
// it the active document frame.
void ActivateDocumentFrame(CMDIFrame& frame);
// Shows the frame maximised and active; while an analysis probes its circuit, fitted to the
// client area instead (so the plot stays beside it). Returns the show command used.
int ShowFrameMaximized(CMDIFrame& frame);
// Shows the frame with a show command (kShow*).
void ShowDocumentFrame(CMDIFrame& frame, int show_command);
// Restores a minimised frame and moves it over the whole client area, or over its right half
// (half the height, from the top).
void FitFrameToMDIClient(CMDIFrame& frame);
void FitFrameToRightHalf(CMDIFrame& frame);
// True when the view has a frame, the top document frame is another one and it is maximised.
bool OtherFrameIsZoomed(const CDraw& view);
