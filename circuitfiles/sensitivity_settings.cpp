/*
 * Converts between the stored text lines of the sensitivity section and a settings struct. Reading
 * goes through the lines of all given sections in order, so for a repeated single-value key the
 * last one wins. Writing builds one new section and puts it in place of whatever the list held.
 */
#include "circuitfiles/sensitivity_settings.h"

#include "circuitfiles/analysis_section_support.h"
#include "core/case_compare.h"
#include "core/text_edit.h"

SensitivitySettings ReadSensitivitySettings(const std::vector<VerbatimSection>& sections) {
  SensitivitySettings settings;
  // Counts across all sections, so outputs fill the slots in the order they appear.
  size_t next_output = 0;
  for (const VerbatimSection& section : sections) {
    for (std::string line : section.lines) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      const size_t equals = line.find('=');
      std::string key = line.substr(0, equals);
      // A line without an equals sign is all key, with an empty value.
      std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
      Trim(key);
      Trim(value);
      if (EqualsNoCase(key, "Output")) {
        if (next_output < settings.outputs.size()) settings.outputs[next_output++] = value;
      } else if (EqualsNoCase(key, "Multiple")) {
        settings.multiple = EqualsNoCase(value, "True");
      } else if (EqualsNoCase(key, "Parameter Type")) {
        settings.parameterType = ParseSensParameterType(value);
      }
    }
  }
  return settings;
}

void WriteSensitivitySettings(const SensitivitySettings& settings, std::vector<VerbatimSection>& sections) {
  VerbatimSection section;
  section.header = "[SENS]";
  for (const std::string& output : settings.outputs) {
    // Empty slots are not written, so gaps close on the next read: a, empty, b comes back as a, b.
    if (!output.empty()) section.lines.push_back("Output=" + output);
  }
  section.lines.push_back(std::string("Multiple=") + (settings.multiple ? "True" : "False"));
  const std::string type = SensParameterTypeName(settings.parameterType);
  section.lines.push_back(type.empty() ? std::string("Parameter Type") : "Parameter Type=" + type);
  sections.assign(1, std::move(section));
}
