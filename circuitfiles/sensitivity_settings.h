// The sensitivity analysis's settings that a circuit file keeps in its SENS section: the ten
// output expressions, One or Multiple, and the parameter type whose names are offered. The
// document keeps the section's lines as read; these turn them into the settings and back.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "circuitfiles/analysis_file_data.h"
#include "netlist/analysis_settings_target.h"

struct SensitivitySettings {
  std::array<std::string, kSensitivityOutputCount> outputs{};
  bool multiple = false;
  int parameterType = 0x08;  // 0x08 Component, 0x04 Model, 0x20 Symbolic
  bool operator==(const SensitivitySettings&) const = default;
};

// The settings of the kept SENS section (keys without regard to case; more than ten outputs are
// ignored); the defaults when there is none.
SensitivitySettings ReadSensitivitySettings(const std::vector<VerbatimSection>& sections);
// Replaces the kept sections by one SENS section of the settings.
void WriteSensitivitySettings(const SensitivitySettings& settings, std::vector<VerbatimSection>& sections);
