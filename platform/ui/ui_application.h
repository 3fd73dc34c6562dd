// The program's application object: start-up (InitInstance), the message loop with its idle
// pass, key pre-translation and exit (ExitInstance). It also ends every command route, after the
// main frame. Stands for the window system's application class. Needs an EventApplication.
#pragma once

#include <QObject>
#include <QTimer>

#include "platform/ui/command_target.h"

class MdiMainFrame;
class QKeyEvent;

class UiApplication : public QObject, public CommandTarget {
 public:
  UiApplication();
  ~UiApplication() override;
  UiApplication(const UiApplication&) = delete;
  UiApplication& operator=(const UiApplication&) = delete;

  // The one application object, or null.
  static UiApplication* Current();

  // Runs the program: InitInstance; when it agrees, the message loop until the main window is
  // destroyed; then the main window (if any is left) is destroyed and ExitInstance's code
  // returned.
  int Run();

  virtual bool InitInstance() { return true; }
  virtual int ExitInstance() { return exit_code_; }

  // Key presses before delivery. The default offers the key to the receiving window and its
  // parents (each KeyPreTranslator among them). True when the key was consumed.
  virtual bool PreTranslateKey(QKeyEvent& event, QObject* receiver);

  // One idle step. Count 0 updates the command state of the main window's bars and asks for
  // another step; later counts have nothing more to do.
  virtual bool OnIdle(int count);

  // Runs the idle steps now (the loop does this once after each burst of events).
  void RunIdlePass();

  MdiMainFrame* MainWindow() const { return main_window_; }
  void SetMainWindow(MdiMainFrame* frame) { main_window_ = frame; }

  // Ends the message loop with the code (the quit message).
  void PostQuitMessage(int exit_code);

  // Told of every event by EventApplication: anything but idle-time work schedules an idle pass.
  void NoteEvent(QObject* receiver, QEvent* event);

 protected:
  int exit_code_ = 0;

 private:
  void OnAboutToBlock();

  MdiMainFrame* main_window_ = nullptr;
  QTimer idle_timer_;
  bool events_since_idle_ = true;
  bool in_idle_ = false;
};
