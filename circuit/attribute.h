// ComponentAttribute: one attribute of a placed component (PART, VALUE, MODEL, or a name of its
// own) with its value text, how it shows on the schematic and where its text sits.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/font_spec.h"
#include "core/item_list.h"

constexpr int32_t kAttributeTag = 10;

// Display flags: which halves of "NAME=value" show. Other bits are kept and written back.
constexpr uint16_t kAttributeShowName = 0x1000;
constexpr uint16_t kAttributeShowValue = 0x2000;
constexpr uint16_t kAttributeMarkedForRemoval = 0x8000;

// How an attribute is named in a lookup or when set: a standard id (1 to 59) or a text. A text
// that equals a standard name is turned into its id wherever a name is stored.
class AttributeKey {
 public:
  AttributeKey(int id) : id_(id) {}
  AttributeKey(std::string_view name) : is_text_(true), name_(name) {}
  AttributeKey(const char* name) : is_text_(true), name_(name ? name : "") {}
  AttributeKey(const std::string& name) : is_text_(true), name_(name) {}

  bool IsText() const { return is_text_; }
  int Id() const { return id_; }
  std::string_view Text() const { return name_; }
  // A zero id or an empty text names nothing.
  bool IsEmpty() const { return is_text_ ? name_.empty() : id_ == 0; }

 private:
  int id_ = 0;
  bool is_text_ = false;
  std::string_view name_;
};

// The name an attribute without a standard id carries. Most attributes have a standard id, and a
// large circuit holds hundreds of thousands of them: the text is kept apart, so that an attribute
// without one spends a pointer on it, not a whole text. Reads as a std::string_view.
class AttributeOwnName {
 public:
  AttributeOwnName() = default;
  AttributeOwnName(const AttributeOwnName& other) { *this = other; }
  AttributeOwnName& operator=(const AttributeOwnName& other) {
    if (this != &other) assign(other);
    return *this;
  }
  AttributeOwnName(AttributeOwnName&&) noexcept = default;
  AttributeOwnName& operator=(AttributeOwnName&&) noexcept = default;

  bool empty() const { return text_ == nullptr; }
  void clear() { text_.reset(); }
  // Throws std::bad_alloc when memory runs out (the name is then empty).
  void assign(std::string_view text) {
    text_.reset();
    if (!text.empty()) text_ = std::make_unique<std::string>(text);
  }
  operator std::string_view() const { return text_ != nullptr ? std::string_view(*text_) : std::string_view(); }
  bool starts_with(std::string_view prefix) const { return std::string_view(*this).starts_with(prefix); }

 private:
  std::unique_ptr<std::string> text_;  // null for no name
};

struct ComponentAttribute : ItemNode<ComponentAttribute> {
  // The small fields first, where they fill the list link's room: the record stays at 72 bytes.
  uint16_t displayFlags = 0;
  FontSpec font;
  int id = 0;                // a standard id, or 0 when the attribute has a name of its own
  AttributeOwnName ownName;  // that name (empty for a standard attribute)
  std::string value;
  int32_t xOffset = 0;       // position of the text relative to the component
  int32_t yOffset = 0;

  // The table name of a standard attribute, else its own name.
  std::string_view Name() const;

  // Names the attribute: a standard id directly, a text through AttributeIdFromName (its id when
  // it is a standard name, else a copy). An id outside 1 to 59 leaves the attribute nameless.
  // 0, or 15002 when memory runs out.
  int SetName(AttributeKey key);
};

// Sets the value text; nothing for a null attribute or the text it holds already. 0 or 15002.
int SetAttributeText(ComponentAttribute* attribute, std::string_view text);

// SetName, then SetAttributeText; 0 for a null attribute; the first failure code.
int InitAttribute(ComponentAttribute* attribute, AttributeKey key, std::string_view text);

// The text an attribute shows for a set of display flags: its name for kAttributeShowName, its
// value for kAttributeShowValue, both as NAME=value (the "=" only when a name shows and is not
// empty), an empty text for neither or for a null attribute.
std::string AttributeDisplayText(const ComponentAttribute* attribute, uint16_t flags);
