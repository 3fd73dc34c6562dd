/*
 * Holds the defaults of the filter data and the tables that turn circuit, type and response
 * indices into names. The two sheet-default functions first run CFilter::SetDefaults and then
 * overwrite what differs, so that order has to stay. The template lookups check circuit and type
 * against the table bounds and answer "**" outside them, a mark the tables also use for a
 * combination without a template.
 */
#include "filter/filter_data.h"

// The position carries the meaning: a kFilterNameFirst constant plus an index selects the text,
// for example 16 + kResponseBessel (2) = 18, "Bessel". Inserting a name shifts the constants of
// the groups after it.
const std::array<const char*, kFilterNameCount> kFilterNames = {
    "Sallen-Key", "MFB", "Tow-Thomas", "Fleischer-Tow", "KHN", "Acker-Mossberg", "DABP",
    "Tow-Thomas 2", "Mixed", "Standard", "Dual", "Low-Pass", "High-Pass", "Bandpass", "Notch",
    "Delay", "Butterworth", "Chebyshev", "Bessel", "Elliptic", "Inverse Chebyshev", "LODD1",
    "LODD2", "LODD3", "HODD1", "HODD2", "HODD3", "NULL", "GADJ",
};

namespace {

constexpr int kActiveCircuitCount = 9;

// Stage template names of the active designer: [circuit][zerosForm][type].
constexpr const char* kActiveTemplateNames[kActiveCircuitCount][2][kFilterTypeCount] = {
    {{"LS", "HS", "PS", "RS", "**"}, {"LSE", "HSE", "PSE", "RSE", "***"}},
    {{"LM", "HM", "PM", "**", "AM"}, {"***", "***", "***", "***", "***"}},
    {{"LT", "**", "PT", "RT", "AT"}, {"***", "***", "***", "***", "***"}},
    {{"LF", "HF", "PF", "RF", "AF"}, {"LFE", "HFE", "PFE", "RFE", "***"}},
    {{"LK", "HK", "PK", "RK", "**"}, {"***", "***", "***", "***", "***"}},
    {{"LA", "**", "PA", "RA", "AA"}, {"***", "***", "***", "***", "***"}},
    {{"**", "**", "PD", "**", "AD"}, {"***", "***", "***", "***", "***"}},
    {{"LX", "LX", "LX", "LX", "LX"}, {"LXE", "LXE", "LXE", "LXE", "***"}},
    {{"XX", "XX", "XX", "**", "**"}, {"XXX", "XXX", "XXX", "***", "***"}},
};

// Stage template names of the passive designer: [circuit][type].
constexpr const char* kPassiveTemplateNames[2][kFilterTypeCount] = {
    {"P_LS", "P_HS", "P_PS", "P_NS", "**"},
    {"P_LD", "P_HD", "P_PD", "P_ND", "**"},
};

bool TypeInRange(int type) { return type >= 0 && type < kFilterTypeCount; }

}  // namespace

// Virtual dispatch does not reach a derived class from a base constructor, so a derived type has
// to apply its own defaults itself.
CFilter::CFilter() { CFilter::SetDefaults(); }

void CFilter::SetDefaults() {
  // IsActive, LastGoodSpec, the define texts and StageValues are not part of this reset and keep
  // their contents.
  Spec = FilterSpec{};
  SetArrays = 1;
  OptionsChanged = 0;
  SectionCount = 0;
  Order = 2;
  FN.fill(0);
  F0.fill(0);
  Q0.fill(0);
  Gain.fill(0);
  ResistorValues.Exact = 1;
  CapacitorValues.Exact = 1;
  GainAdjustNeeded = 0;
  StageGainProduct = 1.0;
  Quiet = 0;
  SetFormatCode(FormatPoly, "5G");
  SetFormatCode(FormatComp, "5");
  PlotGain = 1;
  PlotPhase = 0;
  PlotGroupDelay = 0;
  SeparatePlots = 0;
  SaveTitleText = 1;
  SavePolynomialText = 1;
  SaveTo = 1;
  SaveAs = 2;
  MacroName.clear();
  AutoMacroName = 1;
  NumberOfDataPoints = 500;
}

std::string CFilter::StageTemplateName(int, int, int) const { return {}; }

// Both run the filter's own defaults, not the virtual SetDefaults: a sheet's SetDefaults calls
// these, and a virtual call would come back to it without end.
void SetActiveFilterDefaults(CFilter& filter) {
  filter.CFilter::SetDefaults();
  for (int type = 0; type < kFilterTypeCount; ++type) {
    // Delay needs another circuit because kActiveTemplateNames has "**" for a Sallen-Key delay
    // stage but "AM" for MFB.
    const int circuit = type == kFilterDelay ? kCircuitMfb : kCircuitSallenKey;
    for (auto& response : filter.Spec.StageCircuit[type]) {
      for (int stage = 0; stage < kFilterUsedStageCircuits; ++stage) response[stage] = circuit;
    }
  }
}

void SetPassiveFilterDefaults(CFilter& filter) {
  filter.CFilter::SetDefaults();
  filter.Spec.PassiveCircuit = kPassiveStandard;
  filter.InductorValues.Exact = 1;
}

// Any nonzero zerosForm selects the second name set: zerosForm 1, circuit 3 (Fleischer-Tow) and
// type 2 (bandpass) give "PFE".
std::string ActiveStageTemplateName(int zerosForm, int circuit, int type) {
  if (circuit < 0 || circuit >= kActiveCircuitCount || !TypeInRange(type)) return "**";
  return kActiveTemplateNames[circuit][zerosForm ? 1 : 0][type];
}

std::string PassiveStageTemplateName(int circuit, int type) {
  if (circuit < 0 || circuit > 1 || !TypeInRange(type)) return "**";
  return kPassiveTemplateNames[circuit][type];
}
