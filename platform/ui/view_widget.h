// The view of a document window: the child window that shows and edits the document. It is asked
// first for every command its frame routes. Stands for the window system's view class.
#pragma once

#include <QWidget>

#include "platform/ui/command_target.h"
#include "platform/ui/key_pre_translator.h"

class ViewWidget : public QWidget, public CommandTarget, public KeyPreTranslator {
 public:
  ViewWidget() = default;
  bool PreTranslateKey(QKeyEvent&) override { return false; }
};
