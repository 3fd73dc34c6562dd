#include "netlist/statement_template.h"

#include <cctype>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/number_parse.h"
#include "expr/constant_expression.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "netlist/model_statement_scan.h"

namespace {
constexpr int kMessageExpectingFound = 11902;
constexpr int kMessageMalformedTemplate = 11904;

// A template further than this many rescans of its region that reads no more input has matched
// all it can.
constexpr int kRescanLimit = 2;

struct TokenStatementTemplate {
  std::string text;
  size_t begin = 0;  // position in its text
};

bool IsClass(char c, uint32_t mask) { return HasCharClass(static_cast<unsigned char>(c), mask); }

bool IsValueItem(const std::string& token) { return token.size() == 2 && token[0] == '%' && token[1] != '*'; }


// Splits a text into tokens: blanks are skipped, and `tokenEnd` gives where the token that
// starts at a position ends (npos: the text ends there).
template <class TokenEnd>
std::vector<TokenStatementTemplate> SplitTokens(std::string_view text, TokenEnd tokenEnd) {
  std::vector<TokenStatementTemplate> tokens;
  size_t pos = 0;
  while ((pos = SkipSpiceBlanks(text, pos, false)) < text.size()) {
    const size_t end = tokenEnd(text, pos);
    if (end == std::string_view::npos) break;
    tokens.push_back({std::string(text.substr(pos, end - pos)), pos});
    pos = end;
  }
  return tokens;
}

// Template tokens: "%" with the letter or "*" after it, keywords, single characters.
size_t TemplateTokenEnd(std::string_view text, size_t pos) {
  if (text[pos] == '%' && pos + 1 < text.size()) return pos + 2;
  if (!IsClass(text[pos], kClassIdent)) return pos + 1;
  while (pos < text.size() && IsClass(text[pos], kClassIdent)) ++pos;
  return pos;
}

// Input tokens, up to a ";": names, values (as far as a value token reaches), single
// punctuation characters, and any other run of characters up to a blank.
size_t NextTemplateToken(std::string_view text, size_t pos) {
  const char c = text[pos];
  if (c == ';') return std::string_view::npos;
  if (IsClass(c, kClassIdentStart)) {
    while (pos < text.size() && IsClass(text[pos], kClassIdent)) ++pos;
    return pos;
  }
  if (const TextSpan value = ScanValueToken(text, pos, true); !value.empty()) return value.end;
  if (std::ispunct(static_cast<unsigned char>(c))) return pos + 1;
  while (pos < text.size() && !IsClass(text[pos], kClassBlank)) ++pos;
  return pos;
}

using TemplateTokens = std::vector<TokenStatementTemplate>;

// The tokens of a template, split once: a netlist build scans every part of a kind by the same
// template, and splitting it anew for each of a large circuit's parts allocated and freed a
// token array of kilobytes per part, which a heap full of the build's texts serves slowly. The
// last few templates split are kept; a scan holds its tokens, so that one dropped from the list
// meanwhile stays whole until the scan ends.
std::shared_ptr<const TemplateTokens> SplitTemplate(std::string_view templateText) {
  struct Split {
    std::string text;
    std::shared_ptr<const TemplateTokens> tokens;
  };
  constexpr size_t kKeptTemplates = 8;
  thread_local std::vector<Split> kept;
  thread_local size_t next_replaced = 0;
  for (const Split& split : kept) {
    if (split.text == templateText) return split.tokens;
  }
  auto tokens = std::make_shared<const TemplateTokens>(SplitTokens(templateText, TemplateTokenEnd));
  Split split{std::string(templateText), tokens};
  if (kept.size() < kKeptTemplates) {
    kept.push_back(std::move(split));
  } else {
    kept[next_replaced] = std::move(split);
    next_replaced = (next_replaced + 1) % kKeptTemplates;
  }
  return tokens;
}

class TemplateScan {
 public:
  TemplateScan(const MessageComponent* part, std::string_view templateText, std::string_view text,
               std::span<const TemplateOutput> outputs)
      : part_(part), text_(text), template_text_(templateText), template_tokens_(SplitTemplate(templateText)),
        template_(*template_tokens_), input_(SplitTokens(text, NextTemplateToken)), outputs_(outputs) {}

  int Run() {
    if (!WellFormed()) {
      std::string text(template_text_);
      Trim(text);
      return Report(kMessageMalformedTemplate, text);
    }
    while (t_ < template_.size() && i_ < input_.size() && !stalled_) {
      if (const int error = Step(); error != kOk) return error;
    }
    if (i_ < input_.size()) {
      std::string rest(text_.substr(input_[i_].begin));
      Trim(rest);
      return Report(kErrorExtraText, rest);
    }
    return CheckTemplateLeftOver();
  }

 private:
  // Groups pair and nest, and a region neither nests nor crosses a group: the scan moves its
  // depth and its region by these tokens and would never end on a "]" before its "[".
  bool WellFormed() const {
    int depth = 0;
    bool region = false;
    for (const TokenStatementTemplate& token : template_) {
      if (token.text == "[") {
        ++depth;
      } else if (token.text == "]") {
        if (--depth < 0) return false;
      } else if (token.text == "<") {
        if (region || depth != 0) return false;
        region = true;
      } else if (token.text == ">") {
        if (!region || depth != 0) return false;
        region = false;
      }
    }
    return depth == 0 && !region;
  }

  const std::string& Template() const { return template_[t_].text; }
  const std::string& Input() const { return input_[i_].text; }
  bool AfterOpenGroup() const { return t_ > 0 && template_[t_ - 1].text == "["; }

  int Step() {
    const std::string& token = Template();
    if (token == "<") {
      in_region_ = true;
      region_start_ = ++t_;
      region_output_ = out_;
    } else if (token == ">") {
      in_region_ = false;
      ++t_;
    } else if (token == "[") {
      if (depth_++ == 0) {
        value_taken_ = false;
        keyword_matched_ = false;
      }
      ++t_;
    } else if (token == "]") {
      --depth_;
      ++t_;
      RescanAfterItem();
    } else if (token == "%*") {
      ++i_;
      ++t_;
    } else if (IsValueItem(token)) {
      return ValueItem();
    } else if (token == "," || token == "=") {
      return Separator();
    } else {
      return Keyword();
    }
    return kOk;
  }

  int ValueItem() {
    if (IsClass(Input()[0], kClassIdentStart)) {  // a name: the value is absent
      ++out_;
      ++t_;
      if (value_taken_ && depth_ > 0) SkipTemplateGroup();
      return kOk;
    }
    int error = kOk;
    const double value = ParseValueEx(Input(), &error);
    if (error != kOk) {
      // The value parser left its reason as the pending text; show it for the part.
      ShowMessage("NE", part_, error);
      return kErrorReported;
    }
    Store(value);
    ++t_;
    ++i_;
    value_taken_ = true;
    return kOk;
  }

  int Separator() {
    if (!keyword_matched_) {
      ++t_;
      return kOk;
    }
    if (Input() == Template()) {
      ++i_;
      ++t_;
      return kOk;
    }
    if (!AfterOpenGroup()) return Report(kMessageExpectingFound, Template(), Input());
    keyword_matched_ = false;
    if (in_region_) {
      Rescan();
    } else {
      SkipTemplateGroup();
    }
    return kOk;
  }

  int Keyword() {
    if (!EqualsNoCase(Template(), Input())) {
      if (!AfterOpenGroup()) return Report(kMessageExpectingFound, Template(), Input());
      keyword_matched_ = false;
      SkipTemplateGroup();
      RescanAfterItem();
      return kOk;
    }
    keyword_matched_ = true;
    ++i_;
    ++t_;
    if (t_ < template_.size() && IsValueItem(Template())) {  // a flag: present means 1
      Store(1.0);
      ++t_;
      value_taken_ = true;
      if (in_region_) Rescan();
    }
    return kOk;
  }

  void Store(double value) {
    if (out_ < outputs_.size()) {
      std::visit(
          [value](auto* target) {
            using Target = std::remove_pointer_t<decltype(target)>;
            if (target == nullptr) return;
            if constexpr (std::is_same_v<Target, int32_t>) {
              *target = ClampToInt(value);
            } else if constexpr (std::is_same_v<Target, double>) {
              *target = value;
            } else {
              target->value = value;
              target->given = 1;
            }
          },
          outputs_[out_]);
    }
    ++out_;
  }

  // The rest of the open groups, down to depth 0; each value item passed takes its output.
  void SkipTemplateGroup() {
    while (t_ < template_.size() && depth_ > 0) {
      const std::string& token = Template();
      if (token == "[") ++depth_;
      if (token == "]") --depth_;
      if (IsValueItem(token)) ++out_;
      ++t_;
    }
  }

  // An item of a region that took a value ends: the region is scanned again for the next input.
  void RescanAfterItem() {
    if (value_taken_ && in_region_ && depth_ == 0) Rescan();
  }

  void Rescan() {
    if (rescans_ > kRescanLimit && i_ == input_at_rescan_) {
      stalled_ = true;
      return;
    }
    ++rescans_;
    input_at_rescan_ = i_;
    t_ = region_start_;
    out_ = region_output_;
    depth_ = 0;
    value_taken_ = false;
    keyword_matched_ = false;
  }

  // What is left of the template when the input has ended: the rest of a region and optional
  // groups may be missing; anything else is a required item.
  int CheckTemplateLeftOver() {
    if (in_region_) SkipPast(">");
    depth_ = 0;
    while (t_ < template_.size()) {
      const std::string& token = Template();
      if (token == "<") {
        SkipPast(">");
      } else if (token == "[") {
        depth_ = 1;
        ++t_;
        SkipTemplateGroup();
      } else if (token == "]" || token == ">") {
        ++t_;
      } else {
        return Report(kErrorExpecting, token);
      }
    }
    return kOk;
  }

  void SkipPast(const char* token) {
    while (t_ < template_.size() && Template() != token) ++t_;
    if (t_ < template_.size()) ++t_;
  }

  template <class... Args>
  int Report(int messageId, const Args&... args) {
    ShowMessage("NE", part_, messageId, args...);
    return kErrorReported;
  }

  const MessageComponent* part_;
  std::string_view text_;
  std::string_view template_text_;
  std::shared_ptr<const TemplateTokens> template_tokens_;
  const TemplateTokens& template_;
  std::vector<TokenStatementTemplate> input_;
  std::span<const TemplateOutput> outputs_;
  size_t t_ = 0;    // template token
  size_t i_ = 0;    // input token
  size_t out_ = 0;  // next output
  bool in_region_ = false;
  size_t region_start_ = 0;
  size_t region_output_ = 0;
  int depth_ = 0;
  bool keyword_matched_ = false;
  bool value_taken_ = false;  // a value (or flag) was stored in the present item
  int rescans_ = 0;
  size_t input_at_rescan_ = 0;
  bool stalled_ = false;
};

}  // namespace

int ScanStatementByTemplate(const MessageComponent* part, std::string_view templateText, std::string_view text,
                            std::span<const TemplateOutput> outputs) {
  return TemplateScan(part, templateText, text, outputs).Run();
}
