/*
 * Binds the rows of a colour and font list to storage that is edited in place, and wraps that list
 * in a tabbed sheet for one circuit window. BuildItems gives each row a pointer into the default
 * element table, the view or the document's window data, so a page edit lands there directly.
 * Closing the page runs the base class first and then ApplyToView, which evens out values kept in
 * both view and document. The sheet repaints the window after OK, Apply and Cancel, and marks the
 * circuit edited only on an accepted OK.
 */
#include "editors/schematic/ui/circuit_properties_sheet.h"

#include <span>

#include "app/new_window_defaults.h"
#include "app/preferences_settings.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/draw_tool_bar.h"

namespace {

// The element selected when the page last closed with OK, for the program run.
int RememberedElement = 0;
DialogPosition PropertiesSheetPosition;

constexpr int kColor = kElementHasColor;
constexpr int kColorFont = kElementHasColor | kElementHasFont;
constexpr int kFixedPitch = kElementFixedPitch;

// The default elements a new window of each kind starts from, as the page lists them in
// defaults mode, with their hint texts.
struct DefaultElementRow {
  // Indexes both the default element table in the preferences and the table of element names, so
  // it must be a valid index in both.
  int element;
  int hint;
  int kind;
};

// The order here is the order in which the page lists the rows.
constexpr DefaultElementRow kSchematicDefaultRows[] = {
    {kElementTextArea, 19157, kColorFont | kFixedPitch},
    {kElementTextAreaBackground, 19156, kColor},
    {kElementTextAreaComment, 19157, kColor},
    {kElementCircuitBackground, 19156, kColor},
    {kElementGridText, 19103, kColorFont},
    {kElementCircuitObject, 19146, kColorFont},
    {kElementTitleBlock, 19171, kColorFont},
    {kElementComponent, 19108, kColor},
    {kElementAttributeText, 19109, kColorFont},
    {kElementWire, 19111, kColor},
    {kElementDigitalPath, 19123, kColor},
    {kElementSelect, 19113, kColor},
    {kElementSelectBox, 19122, kColor},
    {kElementNodeNumber, 19115, kColorFont},
    {kElementNodeVoltage, 19117, kColor},
    {kElementCurrent, 19183, kColorFont},
    {kElementPower, 19184, kColorFont},
    {kElementPin, 19120, kColor},
    {kElementDigitalFirst + 0, 19148, kColor},
    {kElementDigitalFirst + 1, 19149, kColor},
    {kElementDigitalFirst + 2, 19150, kColor},
    {kElementDigitalFirst + 3, 19151, kColor},
    {kElementDigitalFirst + 4, 19152, kColor},
    {kElementDigitalFirst + 5, 19153, kColor},
};

constexpr DefaultElementRow kTextDefaultRows[] = {
    {kElementTextArea, 19157, kColorFont | kFixedPitch},
    {kElementTextAreaComment, 19157, kColor},
    {kElementTextAreaBackground, 19156, kColor},
};

}  // namespace

CCTColorPage::CCTColorPage(int template_id, int help_id) : CColorFontPage(template_id) {
  // Zero leaves the hint id the base class has set.
  if (help_id != 0) hintId = help_id;
}

// The row targets are raw pointers, so the preferences, view and document must outlive the page's
// use of them.
void CCTColorPage::BuildItems() {
  initialSelection = RememberedElement;
  if (defaults != 0) {
    // The defaults of new windows of the kind: entries of the program's default element table,
    // listed by their table names.
    EnsureDefaultPreferences();
    const bool text = windowKind == kColorPageTextCircuit;
    // The two tables are arrays of different length, so both arms are turned into spans to give
    // the conditional one type.
    const std::span<const DefaultElementRow> rows = text ? std::span<const DefaultElementRow>(kTextDefaultRows)
                                                         : std::span<const DefaultElementRow>(kSchematicDefaultRows);
    for (const DefaultElementRow& row : rows) {
      FontSpec& target = Preferences().default_elements[static_cast<size_t>(row.element)];
      AddElement(DefaultElementNames()[static_cast<size_t>(row.element)], row.hint, row.kind | kElementFontTarget,
                 ColorFontTarget{&target, nullptr, nullptr});
    }
    // The remembered index belongs to the window's own list, so defaults mode starts at the first
    // row instead.
    initialSelection = 0;
    return;
  }
  // Checked after the defaults branch, which works without a view.
  if (view == nullptr) return;
  // A colour-only element whose target is a plain colour slot is marked so; the others are fonts
  // whose colour slot is the colour.
  auto font = [this](const char* name, int hint, int kind, FontSpec& target) {
    AddElement(name, hint, kind | kElementFontTarget, ColorFontTarget{&target, nullptr, nullptr});
  };
  // Colours are stored either as 32-bit values or as single bytes; the filled slot of the target
  // tells which width is written.
  auto color = [this](const char* name, int hint, int32_t& target) {
    AddElement(name, hint, kColor | kElementColorTarget, ColorFontTarget{nullptr, &target, nullptr});
  };
  auto color_byte = [this](const char* name, int hint, uint8_t& target) {
    AddElement(name, hint, kColor | kElementColorTarget, ColorFontTarget{nullptr, nullptr, &target});
  };
  if (windowKind == kColorPageTextCircuit) {
    font("Text", 19157, kColorFont | kFixedPitch, view->textFontSpec);
    color("Text Background", 19156, view->backgroundSlot);
    return;
  }
  CircuitWindowData& data = view->Document().windowData;
  Circuit& circuit = view->circuit;
  // The font row edits the view's copy while the background rows edit the document's, so
  // ApplyToView has to copy in both directions.
  font("Text Area", 19157, kColorFont | kFixedPitch, view->textFontSpec);
  color("Text Area Background", 19156, data.textBackgroundColor);
  color("Window Background", 19156, data.backgroundColor);
  font("Default Grid Text", 19103, kColorFont, circuit.gridTextFont);
  font("Default Graphical Object", 19146, kColorFont, circuit.objectDefaultFont);
  font("Title Block", 19171, kColorFont, data.titleBlockFont);
  color_byte("Component", 19108, data.componentColor);
  font("Default Attribute Text", 19109, kColorFont, circuit.attributeTextFont);
  color_byte("Wire", 19111, data.wireColor);
  color("Digital Path", 19123, data.digitalPathColor);
  color("Select", 19113, data.selectColor);
  color("Select Box", 19122, data.selectBoxColor);
  font("Node Number", 19115, kColorFont, data.nodeNumberFont);
  color_byte("Node Voltage", 19117, data.nodeVoltageColor);
  font("Current", 19183, kColorFont, data.currentFont);
  font("Power/Condition", 19184, kColorFont, data.powerConditionFont);
  // The circuit file keeps a colour for the pin connection dots, no font.
  color_byte("Pin Connection", 19120, data.pinColor);
  const char* const digital[] = {"Digital 0", "Digital R", "Digital F", "Digital 1", "Digital X", "Digital Z"};
  // Hint ids run in step with the states: i = 3 is "Digital 1" with hint 19151, the same pairing
  // as in the defaults table.
  for (int i = 0; i < 6; ++i) color(digital[i], 19148 + i, data.digitalStateColors[static_cast<size_t>(i)]);
}

void CCTColorPage::OnOK() {
  CColorFontPage::OnOK();
  // Read after the base class has closed the page; a selection made in defaults mode or no
  // selection (negative) leaves the remembered one alone.
  if (defaults == 0 && SelectedElement() >= 0) RememberedElement = SelectedElement();
  ApplyToView();
}

// The base class goes first, so the view is refreshed from the values that stand after the cancel.
void CCTColorPage::OnCancel() {
  CColorFontPage::OnCancel();
  ApplyToView();
}

void CCTColorPage::ApplyToView() {
  if (view == nullptr) return;
  // A text circuit's rows point straight at the view's slots, so it has nothing to copy here.
  if (windowKind != kColorPageTextCircuit) {
    // The directions differ because the rows do: the background was edited in the document, the
    // text font in the view.
    view->backgroundSlot = view->Document().windowData.backgroundColor;
    view->Document().windowData.textFont = view->textFontSpec;
  }
  view->ChangeTextFont(view->textFontSpec, false);
}

// ---- CCTPropSheet

CCTPropSheet::CCTPropSheet(CCTDraw& owner)
    : CPropertySheet2("Properties", &PropertiesSheetPosition, &owner),
      view(owner),
      viewKind(dynamic_cast<CCirDraw*>(&owner) != nullptr ? kColorPageSchematic : kColorPageTextCircuit) {
  // BuildItems reads both fields, so they are set before the page joins the sheet.
  colorPage.view = &view;
  colorPage.windowKind = viewKind;
  AddPage(colorPage, "Color/Font");
  if (viewKind == kColorPageSchematic) {
    CircuitWindowData& data = view.Document().windowData;
    titlePage.SetTarget(TitleBlockTarget{&data.titleBlockFields, &data.titleBlockOneTitle});
    AddPage(titlePage, "Title Block");
  }
  // Without a tool bar the page is never created and toolPage stays null.
  if (view.toolBar != nullptr) {
    toolPage = std::make_unique<CToolEditMDIPage>(view);
    AddPage(*toolPage, "Tool Bar");
  }
}

void CCTPropSheet::ShowChanges() {
  // A text circuit fails this cast and just gets the plain invalidation below.
  if (auto* schematic = dynamic_cast<CCirDraw*>(&view)) {
    schematic->Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase | kRedrawFull);
  }
  view.InvalidateAll();
}

void CCTPropSheet::OnOK() {
  CPropertySheet2::OnOK();
  // The base class may leave the sheet without an OK result; then nothing is marked or repainted.
  if (result() != kIdOk) return;
  view.Edit(kEditSettings);
  ShowChanges();
}

void CCTPropSheet::Apply() {
  CPropertySheet2::Apply();
  ShowChanges();
}

// Repaints as well, since edits shown earlier may still be on screen.
void CCTPropSheet::OnCancel() {
  CPropertySheet2::OnCancel();
  ShowChanges();
}

void ShowCircuitProperties(CCTDraw& view) {
  CCTPropSheet sheet(view);
  sheet.DoModal();
}
