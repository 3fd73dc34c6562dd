#include "core/last_error.h"

#include <utility>

namespace {

struct PendingError {
  std::string text;
  std::string second_text;
  int id = 0;
};

PendingError& Pending() {
  static PendingError pending;
  return pending;
}

}  // namespace

void SetLastErrorText(const std::string& text) {
  Pending().text = text;
  Pending().id = 0;
}

void SetSecondLastErrorText(const std::string& text) { Pending().second_text = text; }

void ClearLastError() {
  Pending().text.clear();
  Pending().second_text.clear();
  Pending().id = 0;
}

const std::string& LastErrorText() { return Pending().text; }
const std::string& SecondLastErrorText() { return Pending().second_text; }
int LastErrorId() { return Pending().id; }
void SetLastErrorId(int id) { Pending().id = id; }

void TakeLastErrorText(std::string& into) {
  into = std::move(Pending().text);
  Pending().text.clear();
}

void TakeSecondLastErrorText(std::string& into) {
  into = std::move(Pending().second_text);
  Pending().second_text.clear();
}
