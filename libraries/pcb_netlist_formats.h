// The three PCB netlist writers: Accel ASCII, Protel (versions 1 and 2) and OrCAD/PCB II, each
// writing its own file layout over the terms of CPcbNetlistWriter.
#pragma once

#include "libraries/pcb_netlist_writer.h"

class CAccel final : public CPcbNetlistWriter {
 public:
  explicit CAccel(Circuit& circuit) : CPcbNetlistWriter(circuit, kPcbAccel) {}
  void WriteNetlist() override;
  std::optional<std::string> NetNodeEntry(const SchematicItem& item, const std::string* packagePin,
                                          const std::string& componentPin) override;

 protected:
  void WriteNetHeader(const std::string& name, bool quoted) override;
  void WriteNetEnd() override;
};

class CProtel final : public CPcbNetlistWriter {
 public:
  CProtel(Circuit& circuit, int version) : CPcbNetlistWriter(circuit, kPcbProtel), version(version) {}
  void WriteNetlist() override;
  std::optional<std::string> NetNodeEntry(const SchematicItem& item, const std::string* packagePin,
                                          const std::string& componentPin) override;
  int version;  // 1 or 2

 protected:
  void WriteNetHeader(const std::string& name, bool quoted) override;
  void WriteNetEnd() override;
};

class COrCad final : public CPcbNetlistWriter {
 public:
  explicit COrCad(Circuit& circuit) : CPcbNetlistWriter(circuit, kPcbOrcad) {}
  void WriteNetlist() override;
  std::optional<std::string> NetNodeEntry(const SchematicItem&, const std::string*, const std::string&) override {
    return std::nullopt;
  }

 protected:
  void WriteNetHeader(const std::string&, bool) override {}
  void WriteNetEnd() override {}
};

// The copyright notice and version text the Accel header carries.
extern const char* const kPcbCopyrightNotice;
extern const char* const kPcbProgramVersion;
