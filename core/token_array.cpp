#include "core/token_array.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/memory.h"

namespace {

constexpr int32_t kResetEntries = 100;
constexpr int32_t kResetEmptied = 10;
// Buffers above this size are released by Compact.
constexpr int32_t kCompactCapacity = 100;

}  // namespace

int32_t CTokenArray::UsedCount() const {
  int32_t used = 0;
  while (used < Count() && !entries_[used].IsEmpty()) ++used;
  return used;
}

int CTokenArray::Reserve(int32_t n) {
  if (Count() >= n) return kOk;
  if (AllocationRefused()) return kErrorOutOfMemory;
  try {
    entries_.resize(static_cast<size_t>(n));  // the old entries move over with their buffers
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

int CTokenArray::Reset() {
  if (Reserve(kResetEntries) != kOk) return kErrorOutOfMemory;
  for (int32_t k = 0; k < kResetEmptied; ++k)
    if (entries_[k].AssignEmpty() == nullptr) return kErrorOutOfMemory;
  return kOk;
}

int CTokenArray::Insert(int32_t position, const char* text) {
  const int32_t used = UsedCount();
  position = std::clamp(position, 0, used);
  // The copy is made first, so that running out of memory leaves the array as it was.
  DynText copy;
  if (copy.Assign(text) == nullptr) return kErrorOutOfMemory;
  if (Reserve(used + 3) != kOk) return kErrorOutOfMemory;
  for (int32_t k = used; k >= position; --k) entries_[k + 1] = std::move(entries_[k]);
  entries_[position] = std::move(copy);
  return kOk;
}

void CTokenArray::Remove(int32_t position) {
  const int32_t used = UsedCount();
  if (position < 0 || position >= used) return;
  // The ending empty entry moves down too, when the array has one.
  const int32_t last = std::min(used, Count() - 1);
  for (int32_t k = position; k < last; ++k) entries_[k] = std::move(entries_[k + 1]);
  entries_[last].Release();
  if (last == used) entries_[last].Assign("");
}

int CTokenArray::IsDigits(int32_t position) const {
  const char* text = Token(position);
  if (text[0] == '\0') return 0;
  for (const char* p = text; *p != '\0'; ++p)
    if (!HasCharClass(static_cast<unsigned char>(*p), kClassDigit)) return 0;
  return 1;
}

void CTokenArray::Compact() {
  for (DynText& entry : entries_) {
    if (entry.Text() == nullptr) break;
    if (entry.Capacity() > kCompactCapacity) {
      entry.Release();
      entry.Assign("");
    }
  }
}

int CTokenArray::Split(const char* text, int name_mode) {
  if (Reset() != kOk) {
    EndAt(0);
    return kErrorOutOfMemory;
  }
  return Tokenize(text, name_mode);
}

bool CTokenArray::StoreToken(int32_t index, const char* start, int32_t length) {
  DynText& entry = entries_[index];
  // A token holds no NUL (a scan stops at the end of its text), so its length is exact, and a
  // buffer it fits is refilled in place.
  if (length >= 0 && length < entry.Capacity()) {
    char* text = entry.Text();
    std::memmove(text, start, static_cast<size_t>(length));
    text[length] = '\0';
    return true;
  }
  return entry.AssignPart(start, length) != nullptr;
}

void CTokenArray::EndAt(int32_t index) {
  // An entry past the count or without a buffer reads as empty already.
  if (index < Count() && entries_[index].Text() != nullptr) entries_[index].Text()[0] = '\0';
}
