// A window that looks at key presses before they are delivered, to translate its own accelerator
// table. The application offers each key press to the receiving window and then to each of its
// parents in turn; the first that returns true consumes it.
#pragma once

class QKeyEvent;

class KeyPreTranslator {
 public:
  virtual ~KeyPreTranslator() = default;
  virtual bool PreTranslateKey(QKeyEvent& event) = 0;
};
