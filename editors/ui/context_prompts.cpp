/*
 * Turns mouse movement over a circuit view and its controls into status bar prompts. One event
 * filter serves them all: it converts the mouse position to the view's coordinates, asks the
 * prompt function for an id and passes that to ShowContextPrompt.
 */
#include "editors/ui/context_prompts.h"

#include <utility>

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"

namespace {

class ContextPromptWatcher : public QObject {
 public:
  // With the view as its parent the watcher is deleted along with it, so nobody else has to free
  // it.
  ContextPromptWatcher(QWidget& view, ContextPromptAt prompt_at)
      : QObject(&view), view_(view), prompt_at_(std::move(prompt_at)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;
    QPoint local;
    if (event->type() == QEvent::MouseMove) {
      local = static_cast<QMouseEvent*>(event)->position().toPoint();
    } else if (event->type() == QEvent::Enter) {
      const auto* enter = dynamic_cast<QEnterEvent*>(event);
      // An Enter event that is not a QEnterEvent carries no position, so the widget's centre
      // stands in.
      local = enter != nullptr ? enter->position().toPoint() : widget->rect().center();
    } else {
      return false;
    }
    const QPoint in_view = widget == &view_ ? local : widget->mapTo(&view_, local);
    ShowContextPrompt(prompt_at_(in_view));
    // False lets the event go on to the widget, which still handles its own mouse moves.
    return false;
  }

 private:
  QWidget& view_;
  ContextPromptAt prompt_at_;
};

}  // namespace

void WatchContextPrompts(QWidget& view, std::initializer_list<QWidget*> controls, ContextPromptAt prompt_at) {
  auto* watcher = new ContextPromptWatcher(view, std::move(prompt_at));
  view.installEventFilter(watcher);
  for (QWidget* control : controls) {
    if (control == nullptr) continue;
    control->installEventFilter(watcher);
    // Moves without a button reach the control, so a prompt that differs within it follows.
    control->setMouseTracking(true);
  }
}

void ShowContextPrompt(int id) {
  UiApplication* app = UiApplication::Current();
  MdiMainFrame* main = app != nullptr ? app->MainWindow() : nullptr;
  if (main != nullptr) main->ShowCommandPrompt(id);
}
