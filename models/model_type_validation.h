// The value checks of model parameters: the LEVEL rules of the diode and MOSFET types, then the
// check letter of the parameter's row. Model statements, the model library window, stepping,
// Monte Carlo and DC sweeps of model parameters check values here before they use them.
#pragma once

#include <cstdint>
#include <string_view>

class MessageWindow;

// Where a failed check is reported: the owner window, the subcircuit scope whose file the
// message names, and the text shown with it (the statement). Without a report the check is
// silent.
struct ModelCheckReport {
  MessageWindow* view = nullptr;
  int scope = -1;
  std::string_view context;
};

// The value of one parameter of a model of the type: `number` for real rows, `text` for state
// and text rows. 0 when valid; 15055 when not, after the message when `report` is given. No value
// is changed. `attributeDialog`: the component attribute dialog checks the value, and the MOSFET
// LEVEL rule is the looser one of the dialog, which may switch a model between levels 1 to 5
// and 8.
int ValidateModelParameter(const ModelCheckReport* report, int type, int row, double number,
                           std::string_view text, bool attributeDialog);

// A stepped or random value of a model parameter (a real row): whether the model type allows it,
// as ValidateModelParameter outside the attribute dialog (a LEVEL the type has no model for is
// refused with its message). 0 when valid; 15055 after the message when `report` is given.
int ValidateModelLevel(const ModelCheckReport* report, int type, int row, double value);
