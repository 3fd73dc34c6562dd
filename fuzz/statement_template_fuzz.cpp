// The statement template scanner with any template and any parameter text (first line of the
// input the template, the rest the text), storing into outputs of each kind.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/message_subjects.h"
#include "netlist/statement_template.h"
#include "fuzz/fuzz_support.h"

namespace {

class NamedPart : public MessageComponent {
 public:
  std::optional<std::string> PartName() const override { return "M1"; }
  int ScopeIndex() const override { return -1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const std::string templateText(input.Text('\n'));
  const std::string text(input.Rest());

  static const NamedPart part;
  std::array<int32_t, 4> ints{};
  std::array<double, 4> reals{};
  std::array<TemplateGivenValue, 4> given{};
  const std::array<TemplateOutput, 12> outputs{&reals[0], &ints[0], &given[0], &reals[1], &ints[1], &given[1],
                                               &reals[2], &ints[2], &given[2], &reals[3],
                                               &ints[3], &given[3]};
  (void)ScanStatementByTemplate(&part, templateText, text, outputs);
  // Fewer outputs than value items: the rest are not stored anywhere.
  (void)ScanStatementByTemplate(&part, templateText, text, std::span(outputs).first(2));
  return 0;
}
