#include "platform/ui/ui_application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/ui/key_pre_translator.h"
#include "platform/ui/mdi_main_frame.h"

namespace {

UiApplication* current_application = nullptr;

// Idle passes stop after this many steps even if a step keeps asking for more.
constexpr int kMaxIdleSteps = 8;

}  // namespace

UiApplication::UiApplication() {
  current_application = this;
  idle_timer_.setSingleShot(true);
  idle_timer_.setInterval(0);
  connect(&idle_timer_, &QTimer::timeout, this, [this] { RunIdlePass(); });
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { OnAboutToBlock(); });
  }
}

UiApplication::~UiApplication() {
  if (current_application == this) current_application = nullptr;
}

UiApplication* UiApplication::Current() { return current_application; }

int UiApplication::Run() {
  if (InitInstance()) QApplication::exec();
  if (main_window_ != nullptr) main_window_->DestroyWindow();
  // Windows destroyed after the loop ended are deleted now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return ExitInstance();
}

bool UiApplication::PreTranslateKey(QKeyEvent& event, QObject* receiver) {
  for (QObject* object = receiver; object != nullptr; object = object->parent()) {
    if (auto* translator = dynamic_cast<KeyPreTranslator*>(object)) {
      if (translator->PreTranslateKey(event)) return true;
    }
    // Stop at the top-level window: key presses never travel to another window.
    if (auto* widget = qobject_cast<QWidget*>(object); widget != nullptr && widget->isWindow()) break;
  }
  return false;
}

bool UiApplication::OnIdle(int count) {
  if (count == 0) {
    if (main_window_ != nullptr && !main_window_->IsDestroyed()) main_window_->OnIdleUpdateCommandUi();
    return true;
  }
  return false;
}

void UiApplication::RunIdlePass() {
  if (in_idle_) return;
  in_idle_ = true;
  for (int count = 0; count < kMaxIdleSteps && OnIdle(count); ++count) {
  }
  in_idle_ = false;
}

void UiApplication::PostQuitMessage(int exit_code) {
  exit_code_ = exit_code;
  QApplication::exit(exit_code);
}

void UiApplication::NoteEvent(QObject* receiver, QEvent* event) {
  if (receiver == &idle_timer_ || in_idle_) return;
  switch (event->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::LayoutRequest:
      return;  // drawing and layout follow from other work; they need no idle pass of their own
    default:
      events_since_idle_ = true;
  }
}

void UiApplication::OnAboutToBlock() {
  // The queue is empty: run one idle pass for the events handled since the last one.
  if (events_since_idle_ && !idle_timer_.isActive()) {
    events_since_idle_ = false;
    idle_timer_.start();
  }
}
