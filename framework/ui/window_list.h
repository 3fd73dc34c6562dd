// The one program-wide list of open document views, walked whenever something must reach every
// window: redraws, closing groups of windows around a run, hiding and showing them all. Views
// enter it when they are made and leave it when they go.
#pragma once

class CDraw;
class CMDIFrame;
class CCTDraw;

// Close groups of a view's flag word: the windows to close when a run is prepared, when the run
// windows are arranged, and when an analysis ends.
constexpr int kViewCloseAtRunStart = 0x08;
constexpr int kViewCloseAtArrange = 0x10;
constexpr int kViewCloseAtAnalysisEnd = 0x20;

// Action flags of UpdateDocumentWindows.
constexpr int kUpdateInvalidate = 1;
constexpr int kUpdateShow = 2;
constexpr int kUpdateHideOthers = 4;
constexpr int kUpdateMarkSchematicsModified = 8;
// Every object of a schematic view gets its display box measured again (MarkObjectBoxesStale).
constexpr int kUpdateMeasureSchematicObjects = 16;
constexpr int kUpdateRedrawSchematics = 64;
constexpr int kUpdateCloseAtRunStart = 512;
constexpr int kUpdateCloseAtArrange = 1024;
constexpr int kUpdateCloseAtAnalysisEnd = 2048;
constexpr int kUpdateRedrawFrameNow = 4096;

struct WindowList {
  static CDraw* head;
  static CDraw* tail;
  static int count;

  static void Init();
  // Links a view: the only one of an empty list, else at the head when the program-wide list
  // insertion order says so, at the tail otherwise. A null view does nothing.
  static void Append(CDraw* view);
  // Unlinks a view; the view that followed it. A view not in the list changes nothing.
  static CDraw* Remove(CDraw* view);
  // Whether the pointer is one of the list's views (a remembered window still exists).
  static bool IsCircuitWindow(const CDraw* view);
};

// Acts on every view of the list that has a frame, in list order (closing is safe): closes the
// close groups asked for, marks or redraws schematics, invalidates, redraws a frame at once,
// shows the frames or hides those other than `window`.
void UpdateDocumentWindows(CMDIFrame* window, int flags);
void HideOtherDocumentWindows(CMDIFrame* window);
// The shapes or components of a library changed: every object of every open schematic window is
// measured again before it is next drawn or hit (its cached display box may no longer fit), and
// the windows are drawn again to show them, all in one walk of the windows.
void MarkAllSchematicObjects();
// The topmost document window that is a schematic or text circuit; null when none.
CMDIFrame* FindActiveCircuitWindow();
