#include "app/ui/main_menu.h"

#include <QAction>
#include <QMenu>

#include "app/menu_entries.h"
#include "circuit/component_libraries.h"
#include "core/last_used.h"
#include "core/file_names.h"
#include "libraries/components/recent_components.h"
#include "platform/ui/mdi_main_frame.h"

namespace {

// One row a menu entry: depth, command id, text. A row followed by deeper rows is a popup; a row
// without text is a separator.
constexpr MenuTemplateItem kMainMenu[] = {
    {0, 0, "&File"},
    {1, 11400, "&New...\tCtrl+N"},
    {1, 57601, "&Open...\tCtrl+O"},
    {1, 57603, "&Save\tCtrl+S"},
    {1, 57604, "Save &As..."},
    {1, 12506, "&Revert"},
    {1, 12507, "&Close\tCtrl+F4"},
    {1, 12508, "&Delete..."},
    {1, 0, nullptr},
    {1, 0, "&Translate"},
    {2, 18500, "Binary Library to SPICE &Text File..."},
    {2, 18502, "SPICE Text File to &Binary Library..."},
    {2, 19600, "Schematic to SPICE &Netlist..."},
    {1, 17106, "Load &MC File..."},
    {1, 0, nullptr},
    {1, 57607, "&Print...\tCtrl+P"},
    {1, 57609, "Print Pre&view..."},
    {1, 57606, "Pr&int Setup..."},
    {1, 0, nullptr},
    {0, 0, "&Edit"},
    {1, 17200, "&Undo\tCtrl+Z"},
    {1, 17201, "Cu&t\tCtrl+X"},
    {1, 17202, "&Copy\tCtrl+C"},
    {1, 17203, "&Paste\tCtrl+V"},
    {1, 17204, "Cl&ear\tDel"},
    {1, 17205, "Select &All\tCtrl+A"},
    {1, 0, nullptr},
    {1, 0, "Copy to Clipboard"},
    {2, 17206, "Copy the Visible Portion of Window in BMP Format"},
    {2, 17218, "Copy the Select Box Part in BMP Format"},
    {2, 17221, "Copy the Entire Window in WMF Format"},
    {2, 17223, "Copy the Entire Window in EMF Format"},
    {2, 17222, "Copy the Entire Window to a Picture File..."},
    {1, 0, "&Box"},
    {2, 17207, "&Step Box..."},
    {2, 17208, "&Mirror Box..."},
    {2, 17209, "&Rotate\tCtrl+R"},
    {2, 17210, "Flip &X"},
    {2, 17211, "Flip &Y"},
    {2, 17224, "&Make Macro...\tCtrl+M"},
    {1, 0, "Change"},
    {2, 15678, "&Properties...\tF10"},
    {2, 11500, "&Attributes..."},
    {2, 17450, "C&olor..."},
    {2, 17452, "&Font..."},
    {2, 17454, "&Rename Components"},
    {2, 17455, "Rename &Defines"},
    {2, 17456, "Reset Node Positions"},
    {1, 17597, "Bring to Front"},
    {1, 17598, "Send to Back"},
    {1, 0, nullptr},
    {1, 17213, "&Find...\tCtrl+F"},
    {1, 17216, "Repeat &Last Find\tF3"},
    {1, 17217, "&Replace..."},
    {0, 0, "&Component"},
    {1, 17308, "Find Component"},
    {0, 0, "&Windows"},
    {1, 57650, "&Cascade\tShift+F5"},
    {1, 57651, "Tile &Horizontal"},
    {1, 57652, "&Tile Vertical\tShift+F4"},
    {1, 17304, "Overlap"},
    {1, 17305, "Maximize"},
    {1, 0, nullptr},
    {1, 17504, "Zoom-In\tCtrl+Num+"},
    {1, 17505, "Zoom-Out\tCtrl+Num-"},
    {1, 0, nullptr},
    {1, 17312, "Calculator..."},
    {1, 17306, "Component Editor..."},
    {1, 20498, "&Package Editor..."},
    {1, 17309, "&Shape Editor..."},
    {0, 0, "&Options"},
    {1, 17303, "Main &Tool Bar\tCtrl+0"},
    {1, 59393, "&Status Bar"},
    {1, 0, nullptr},
    {1, 0, "&Mode"},
    {2, 17561, "&Select\tCtrl+E"},
    {2, 17562, "&Component\tCtrl+D"},
    {2, 17563, "&Text\tCtrl+T"},
    {2, 17564, "&Wire\tCtrl+W"},
    {2, 17577, "&WireD"},
    {2, 17576, "&Flag"},
    {2, 17578, "&Info\tCtrl+I"},
    {2, 17565, "&Help\tCtrl+H"},
    {1, 0, "&View"},
    {2, 17400, "Attribute Text"},
    {2, 17401, "Command Text\tAlt+."},
    {2, 17402, "Grid Text"},
    {2, 17403, "Node Numbers"},
    {2, 17404, "Node Voltages / States"},
    {2, 17405, "Pin Connections"},
    {2, 17406, "Border"},
    {2, 17407, "Title"},
    {2, 17408, "Cross-hair Cursor"},
    {2, 17409, "Grid"},
    {1, 0, nullptr},
    {1, 18410, "&Preferences...\tCtrl+Shift+P"},
    {1, 18419, "&Default Properties For New Circuits..."},
    {1, 18408, "&Global Settings...\tCtrl+Shift+G"},
    {1, 18411, "&User Definitions"},
    {0, 0, "&Analysis"},
    {1, 17600, "&Transient...\tAlt+1"},
    {1, 17601, "&AC...\tAlt+2"},
    {1, 17602, "&DC...\tAlt+3"},
    {1, 17607, "D&ynamic DC\tAlt+4"},
    {1, 17230, "Transfer &Function...\tAlt+5"},
    {1, 17250, "&Sensitivity...\tAlt+6"},
    {1, 0, nullptr},
    {1, 17603, "Probe Transient...\tCtrl+Alt+1"},
    {1, 17604, "Probe AC...\tCtrl+Alt+2"},
    {1, 17605, "Probe DC...\tCtrl+Alt+3"},
    {0, 0, "&Design"},
    {1, 16100, "&Active Filters..."},
    {1, 16470, "&Passive Filters..."},
    {0, 0, "&Help"},
    {1, 17800, "&Contents\tF1"},
    {1, 17801, "&Search for Help On..."},
    {1, 17802, "&Product Support"},
    {1, 0, nullptr},
    {1, 0, "&Demos"},
    {2, 17820, "General Demo"},
    {2, 17821, "Schematic Editing Demo"},
    {2, 17822, "Text Circuit Demo"},
    {2, 17823, "Transient Analysis Demo"},
    {2, 17824, "AC Analysis Demo"},
    {2, 17825, "DC Analysis Demo"},
    {2, 17826, "Probe Demo"},
    {2, 17827, "Stepping Demo"},
    {2, 17828, "Monte Carlo Demo"},
    {2, 17829, "Performance Plot Demo"},
    {2, 17830, "3D Plot Demo"},
    {2, 17831, "Digital Simulation Demo"},
    {2, 17832, "Filter Designer Demo"},
    {2, 17833, "Component Editor Demo"},
    {2, 17834, "Dynamic DC Demo"},
    {2, 17835, "Transfer Function Demo"},
    {1, 0, nullptr},
    {1, 17803, "Tip of the Day..."},
    {1, 17804, "&About Quanterel..."},
};

}  // namespace

std::span<const MenuTemplateItem> MainMenuTemplate() { return kMainMenu; }

namespace {

constexpr const char* kGroupProperty = "component_group";
constexpr const char* kLibraryProperty = "component_library";
// Marks the menu bar's Component popup, which an analysis takes out of the bar while it is set up.
constexpr const char* kMainComponentProperty = "main_component_popup";

const ComponentGroup* GroupOfPopup(const QMenu& popup) {
  return reinterpret_cast<const ComponentGroup*>(popup.property(kGroupProperty).value<quintptr>());
}

const ComponentLibrary* LibraryOfPopup(const QMenu& popup) {
  return reinterpret_cast<const ComponentLibrary*>(popup.property(kLibraryProperty).value<quintptr>());
}

bool IsLoadedLibrary(const ComponentLibrary* library) {
  for (const auto& loaded : ComponentLibraries()) {
    if (loaded.get() == library) return true;
  }
  return false;
}

bool GroupInTree(const ComponentGroup& root, const ComponentGroup* group) {
  if (&root == group) return true;
  for (const ComponentGroup& child : root.children) {
    if (GroupInTree(child, group)) return true;
  }
  return false;
}

// Removes every item of a popup and deletes the group popups made for it.
void EmptyPopup(QMenu& popup) {
  for (QAction* action : popup.actions()) {
    if (QMenu* submenu = action->menu(); submenu != nullptr && submenu->parent() == &popup) submenu->deleteLater();
  }
  popup.clear();
}

void AppendEntries(MdiMainFrame& frame, QMenu& popup, const ComponentLibrary& library,
                   const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    // The menus here cannot start a new column: a separator marks where one would start.
    if (entry.column_break) popup.addSeparator();
    switch (entry.kind) {
      case MenuEntry::Kind::separator:
        popup.addSeparator();
        break;
      case MenuEntry::Kind::popup: {
        auto* submenu = new QMenu(QString::fromStdString(entry.text), &popup);
        submenu->setProperty(kGroupProperty, QVariant::fromValue(reinterpret_cast<quintptr>(entry.group)));
        submenu->setProperty(kLibraryProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&library)));
        popup.addMenu(submenu);
        frame.ConnectPopup(*submenu);
        break;
      }
      case MenuEntry::Kind::item: {
        QAction* action = AppendMenuItem(popup, entry.id, entry.text.c_str());
        action->setProperty("greyed", entry.greyed);
        action->setEnabled(!entry.greyed);
        break;
      }
    }
  }
}

// Every item greyed while an analysis runs, else as its entry says.
void ApplyComponentItemStates(QMenu& popup, bool analysis_running) {
  for (QAction* action : popup.actions()) {
    if (action->isSeparator()) continue;
    action->setEnabled(!analysis_running && !action->property("greyed").toBool());
  }
}

}  // namespace

void RebuildRecentFileMenu(QMenu& file) {
  for (QAction* action : file.actions()) {
    if (action->menu() != nullptr) continue;
    const int id = MenuItemId(*action);
    if ((id >= kRecentFileSeparatorId && id <= kFirstRecentFileId + CLastUsed::kMaxSlots - 1) || id == kExitCommandId) {
      file.removeAction(action);
      delete action;
    }
  }
  for (const MenuEntry& entry : RecentFileMenuEntries(RecentFileList())) {
    if (entry.kind == MenuEntry::Kind::separator) {
      file.addSeparator()->setData(entry.id);
    } else {
      AppendMenuItem(file, entry.id, entry.text.c_str());
    }
  }
}

void BuildComponentMenu(MdiMainFrame& frame, QMenu& component) {
  EmptyPopup(component);
  component.setProperty(kLibraryProperty, QVariant());
  component.setProperty(kMainComponentProperty, true);
  for (const auto& library : ComponentLibraries()) {
    AppendEntries(frame, component, *library,
                  ComponentMenuEntries(*library, library->rootGroup, FirstComponentIndexOf(*library)));
  }
  component.addSeparator();
  AppendMenuItem(component, kFindComponentCommand, "Find Component");
}

bool UpdateComponentMenuState(MdiMainFrame& frame, QMenu& popup, bool analysis_running) {
  if (popup.property(kMainComponentProperty).toBool()) {
    // The recent components follow Find Component, numbered, after their separator.
    for (QAction* action : popup.actions()) {
      if (action->menu() != nullptr) continue;
      const int id = MenuItemId(*action);
      if (id == kRecentComponentSeparator ||
          (id >= kFirstRecentComponentCommand && id < kFirstRecentComponentCommand + kRecentComponentCapacity)) {
        popup.removeAction(action);
        delete action;
      }
    }
    const std::vector<RecentComponentItem> recent = RecentComponentMenuItems();
    if (!recent.empty()) popup.addSeparator()->setData(kRecentComponentSeparator);
    for (const RecentComponentItem& item : recent) AppendMenuItem(popup, item.command, item.text.c_str());
    ApplyComponentItemStates(popup, analysis_running);
    return true;
  }
  const ComponentGroup* group = GroupOfPopup(popup);
  const ComponentLibrary* library = LibraryOfPopup(popup);
  if (group == nullptr || library == nullptr) return false;
  EmptyPopup(popup);
  // A popup left over from libraries that have gone since stays empty.
  if (IsLoadedLibrary(library) && GroupInTree(library->rootGroup, group)) {
    AppendEntries(frame, popup, *library, ComponentMenuEntries(*library, *group, FirstComponentIndexOf(*library)));
  }
  ApplyComponentItemStates(popup, analysis_running);
  return true;
}
