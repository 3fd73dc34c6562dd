// The "Attribute Display" dialog of the schematic's Edit menu: for PART, VALUE, MODEL, TIMING
// MODEL and I/O MODEL, "Don't Change", "Turn On" or "Turn Off" the display of the value in every
// component of the circuit.
#pragma once

#include "editors/schematic/attribute_display.h"
#include "framework/ui/dialog_base.h"

class CCirDraw;

constexpr int kCommandAttributeDisplay = 11500;

// The radio buttons of each row: "Don't Change", "Turn On", "Turn Off".
struct AttributeDisplayRowIds {
  int keep;
  int on;
  int off;
};
constexpr std::array<AttributeDisplayRowIds, 5> kAttributeDisplayRowIds = {{
    {11501, 11503, 11502},
    {11504, 11506, 11505},
    {11507, 11509, 11508},
    {11510, 11512, 11511},
    {11513, 11515, 11514},
}};

class CAttributeDlg : public CDialog2 {
 public:
  explicit CAttributeDlg(CCirDraw& view);
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CCirDraw& view_;
};

// The Edit menu's "&Attributes..." command of a schematic view.
void RunAttributeDisplayDialog(CCirDraw& view);
