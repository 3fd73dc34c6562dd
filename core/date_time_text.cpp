#include "core/date_time_text.h"

#include <ctime>

#include "core/preferences.h"

namespace {

// The current local time through a strftime format of the current LC_TIME locale.
std::string LocalTimeText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // strftime gives 0 both for a buffer too small and for an empty result: grow a few times,
  // then accept the empty text.
  std::string text(64, '\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const size_t length = std::strftime(text.data(), text.size(), format, &local);
    if (length > 0) {
      text.resize(length);
      return text;
    }
    text.resize(text.size() * 4);
  }
  return {};
}

}  // namespace

std::string LocaleDateText() { return LocalTimeText("%x"); }

std::string LocaleTimeText() { return LocalTimeText("%X"); }

std::string FormatDateTime(bool with_prefixes) {
  const bool date_stamp = (OperationalOptions() & kOptionDateStamp) != 0;
  const bool time_stamp = (OperationalOptions() & kOptionTimeStamp) != 0;
  std::string text;
  if (date_stamp) {
    if (with_prefixes) text += "Date ";
    text += LocaleDateText();
    if (time_stamp) text += ' ';
  }
  if (time_stamp) {
    if (with_prefixes) text += "Time ";
    text += LocaleTimeText();
  }
  return text;
}
