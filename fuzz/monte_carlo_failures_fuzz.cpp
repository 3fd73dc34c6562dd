// The failure reports of a numeric output file (Load MC File) on any file, and each case read
// applied to a small circuit with a part of the failing model: reading never fails on an existing
// file, every case's model comes from a .MODEL line, and applying a case leaves Monte Carlo off
// and the parts naming models that the circuit's text defines.
#include <cstdint>
#include <string>
#include <vector>

#include "app/monte_carlo_failed_cases.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuitfiles/circuit_document.h"
#include "core/case_compare.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ResetForInput();
  fuzz::Input input(data, size);
  const std::filesystem::path path = fuzz::PrivateFolder() / "failures.tno";
  fuzz::WriteFile(path, input.Rest());

  std::vector<FailedCase> cases;
  if (ReadMonteCarloFailures(path.string(), cases) != 0) fuzz::Fail("an existing file reads");
  for (const FailedCase& failed : cases) {
    if (failed.failureLine.find("occurred for the following parameters") == std::string::npos) {
      fuzz::Fail("a case begins at its failure line");
    }
    for (const FailedModel& model : failed.models) {
      if (!StartsWithNoCase(std::string_view(model.statement), ".MODEL")) fuzz::Fail("a case's model is a .MODEL line");
    }
    CircuitDocument copy;
    copy.circuit.textArea = ".MODEL Q2N2222 NPN (BF=100)";
    for (AnalysisKindSetup& kind : copy.analyses.kinds) kind.monteCarlo.options = kMonteCarloOn;
    LibraryComponent transistor;
    transistor.definition = 6;  // NPN
    SchematicItem* q1 = copy.circuit.NewComponentObject();
    q1->kind = kItemComponent;
    q1->component = &transistor;
    SetAttribute(copy.circuit, *q1, kAttrPart, "Q1");
    SetAttribute(copy.circuit, *q1, kAttrModel, "Q2N2222");
    ApplyFailedCase(copy, failed);
    for (const AnalysisKindSetup& kind : copy.analyses.kinds) {
      if ((kind.monteCarlo.options & kMonteCarloOn) != 0) fuzz::Fail("a case runs without Monte Carlo");
    }
    const std::string model = GetAttributeValue(q1, kAttrModel);
    if (model != "Q2N2222" && UpperCased(copy.circuit.textArea).find(".MODEL " + UpperCased(model) + " ") == std::string::npos) {
      fuzz::Fail("a part's new model is defined in the circuit's text");
    }
  }
  return 0;
}
