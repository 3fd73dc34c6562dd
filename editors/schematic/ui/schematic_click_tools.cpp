// The schematic tools whose work is one press: Text and Flag open the sheet of a new grid text,
// Help and Info what defines the object under the press and the path modes pick the parts of a
// digital path (the probe tool is in schematic_probe.cpp).
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/schematic_tools.h"

void SchematicTextTool::Press(const QPoint& /*point*/, int /*pane*/, GridPoint at, Qt::KeyboardModifiers /*keys*/) {
  if (SchematicModeTools* tools = InstalledSchematicModeTools(); tools != nullptr && SchematicEditingAllowed()) {
    tools->NewGridText(view_, at, flag_);
  }
}

void SchematicHelpTool::Press(const QPoint& point, int /*pane*/, GridPoint /*at*/, Qt::KeyboardModifiers /*keys*/) {
  if (SchematicModeTools* tools = InstalledSchematicModeTools(); tools != nullptr) {
    view_.hitObject = view_.HitTestObject(point);
    if (!view_.hitObject.Empty()) tools->ShowObjectHelp(view_, view_.hitObject);
  }
}

void SchematicInfoTool::Press(const QPoint& point, int /*pane*/, GridPoint /*at*/, Qt::KeyboardModifiers /*keys*/) {
  if (SchematicModeTools* tools = InstalledSchematicModeTools(); tools != nullptr) {
    view_.hitObject = view_.HitTestObject(point);
    if (!view_.hitObject.Empty()) tools->OpenComponentDefinition(view_, view_.hitObject);
  }
}

void SchematicPathTool::Press(const QPoint& point, int /*pane*/, GridPoint /*at*/, Qt::KeyboardModifiers /*keys*/) {
  view_.hitObject = view_.HitTestObject(point);
  if (view_.hitObject.item != nullptr) PickDigitalPathPart(view_, view_.hitObject.item, pointToPoint_);
}
