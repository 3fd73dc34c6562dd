/*
 * Turns the static menu layout into the template of the main menu bar, and refills the parts of
 * the menus that change while the program runs. Command texts are looked up once and kept, while
 * the recent files, recent components and component groups are made again from the current lists.
 * A component group's popup starts empty and carries the addresses of its group and library as Qt
 * properties, which are read back when it is about to open. BuildComponentMenu has to run first on
 * the Component popup, because it sets the mark by which UpdateComponentMenuState tells it from a
 * group's popup.
 */
#include "app/ui/main_menu.h"

#include <string>
#include <vector>

#include <QAction>
#include <QMenu>

#include "app/menu_entries.h"
#include "app/status_bar_text.h"
#include "app/ui/calculator_dialog.h"
#include "app/ui/command_ids.h"
#include "app/ui/command_table.h"
#include "app/ui/default_properties_sheet.h"
#include "app/ui/demonstration_player.h"
#include "app/ui/help_window.h"
#include "app/ui/load_monte_carlo_file.h"
#include "app/ui/new_dialog.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/tip_dialog.h"
#include "editors/schematic/ui/attribute_display_dialog.h"
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "editors/schematic/ui/make_macro_command.h"
#include "editors/schematic/ui/schematic_circuit_commands.h"
#include "editors/schematic/ui/schematic_pictures.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/ui/translate_commands.h"
#include "editors/ui/text_circuit_window.h"
#include "filter/ui/filter_sheet.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_document.h"
#include "framework/ui/print_job.h"
#include "framework/ui/window_pictures.h"
#include "libraries/components/ui/component_edit_dialog.h"
#include "libraries/components/ui/package_edit_dialog.h"
#include "libraries/models/ui/model_library_window.h"
#include "libraries/pcb_netlist_writer.h"
#include "netlist/spice_export_settings.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/sensitivity_dialog.h"
#include "plots/ui/transfer_function_dialog.h"
#include "circuit/component_libraries.h"
#include "core/last_used.h"
#include "core/file_names.h"
#include "libraries/components/recent_components.h"
#include "platform/ui/mdi_main_frame.h"

namespace {

// The menu bar's layout, one row an entry: depth, command id, text. A row followed by deeper rows
// is a popup, with its title; a row without id and text is a separator; a command's item takes its
// text from the command table, except the items of a numbered family (the demonstrations), which
// are named here.
constexpr MenuTemplateItem kMainMenuLayout[] = {
    {0, 0, "&File"},
    {1, kCommandNew, nullptr},
    {1, kCommandFileOpen, nullptr},
    {1, kCommandSave, nullptr},
    {1, kCommandSaveAs, nullptr},
    {1, kCommandRevert, nullptr},
    {1, kCommandClose, nullptr},
    {1, kCommandDelete, nullptr},
    {1, 0, nullptr},
    {1, 0, "&Translate"},
    {2, kModelExportSpice, nullptr},
    {2, kCommandTextToLibrary, nullptr},
    {2, kCommandTranslateToSpice, nullptr},
    {2, kCommandSaveVersion503, nullptr},
    {2, kCommandSaveVersion520, nullptr},
    {2, kCommandPcbProtel1, nullptr},
    {2, kCommandPcbProtel2, nullptr},
    {2, kCommandPcbAccel, nullptr},
    {2, kCommandPcbOrcad, nullptr},
    {1, kCommandLoadMonteCarloFile, nullptr},
    {1, 0, nullptr},
    {1, kCommandPrint, nullptr},
    {1, kCommandPrintPreview, nullptr},
    {1, kCommandPrintSetup, nullptr},
    {1, 0, nullptr},
    {0, 0, "&Edit"},
    {1, kCommandUndo, nullptr},
    {1, kCommandCut, nullptr},
    {1, kCommandCopy, nullptr},
    {1, kCommandPaste, nullptr},
    {1, kCommandClear, nullptr},
    {1, kCommandSelectAll, nullptr},
    {1, 0, nullptr},
    {1, 0, "Copy to Clipboard"},
    {2, kCommandCopyVisibleBitmap, nullptr},
    {2, kCommandCopyBoxBitmap, nullptr},
    {2, kCommandCopyWindowPicture, nullptr},
    {2, kCommandCopyWindowPictureEnhanced, nullptr},
    {2, kCommandSaveWindowPicture, nullptr},
    {1, 0, "&Box"},
    {2, kCommandStepBox, nullptr},
    {2, kCommandMirrorBox, nullptr},
    {2, kCommandRotateBox, nullptr},
    {2, kCommandFlipRegionX, nullptr},
    {2, kCommandFlipRegionY, nullptr},
    {2, kCommandMakeMacro, nullptr},
    {1, 0, "Change"},
    {2, kCommandCircuitProperties, nullptr},
    {2, kCommandAttributeDisplay, nullptr},
    {2, kModeColor, nullptr},
    {2, kCommandSchematicFont, nullptr},
    {2, kCommandRenameComponents, nullptr},
    {2, kCommandRenameDefines, nullptr},
    {2, kCommandResetNodePositions, nullptr},
    {1, kCommandBringToFront, nullptr},
    {1, kCommandSendToBack, nullptr},
    {1, 0, nullptr},
    {1, kCommandFind, nullptr},
    {1, kCommandFindAgain, nullptr},
    {1, kCommandReplace, nullptr},
    {0, 0, "&Component"},
    {1, kFindComponentCommand, nullptr},
    {0, 0, "&Windows"},
    {1, kCommandWindowCascade, nullptr},
    {1, kCommandWindowTileHorizontal, nullptr},
    {1, kCommandWindowTileVertical, nullptr},
    {1, kCommandOverlap, nullptr},
    {1, kCommandMaximize, nullptr},
    {1, 0, nullptr},
    {1, kCommandZoomTextIn, nullptr},
    {1, kCommandZoomTextOut, nullptr},
    {1, 0, nullptr},
    {1, kCommandCalculator, nullptr},
    {1, kComponentEditorCommand, nullptr},
    {1, kPackageEditorCommand, nullptr},
    {1, kCommandShapeEditor, nullptr},
    {0, 0, "&Options"},
    {1, kCommandMainToolBar, nullptr},
    {1, kStatusBarId, nullptr},
    {1, 0, nullptr},
    {1, 0, "&Mode"},
    {2, kModeSelect, nullptr},
    {2, kModeComponent, nullptr},
    {2, kModeText, nullptr},
    {2, kModeWire, nullptr},
    {2, kModeWireDiagonal, nullptr},
    {2, kModeFlag, nullptr},
    {2, kModeInfo, nullptr},
    {2, kModeHelp, nullptr},
    {1, 0, "&View"},
    {2, kCommandShowAttributeText, nullptr},
    {2, kCommandShowCommandText, nullptr},
    {2, kCommandShowGridText, nullptr},
    {2, kCommandShowNodeNumbers, nullptr},
    {2, kCommandShowNodeVoltages, nullptr},
    {2, kCommandShowCurrent, nullptr},
    {2, kCommandShowPower, nullptr},
    {2, kCommandShowCondition, nullptr},
    {2, kCommandShowPinConnections, nullptr},
    {2, kCommandShowBorder, nullptr},
    {2, kCommandShowTitle, nullptr},
    {2, kCommandShowCrossHair, nullptr},
    {2, kCommandShowGrid, nullptr},
    {1, 0, nullptr},
    {1, kCommandPreferences, nullptr},
    {1, kCommandDefaultProperties, nullptr},
    {1, kCommandGlobalSettings, nullptr},
    {1, kCommandUserDefinitions, nullptr},
    {0, 0, "&Analysis"},
    {1, kCommandAnalysisTransient, nullptr},
    {1, kCommandAnalysisAc, nullptr},
    {1, kCommandAnalysisDc, nullptr},
    {1, kCommandDynamicDc, nullptr},
    {1, kCommandTransferFunction, nullptr},
    {1, kCommandSensitivity, nullptr},
    {1, 0, nullptr},
    {1, kCommandProbeTransient, nullptr},
    {1, kCommandProbeAc, nullptr},
    {1, kCommandProbeDc, nullptr},
    {0, 0, "&Design"},
    {1, kCommandActiveFilters, nullptr},
    {1, kCommandPassiveFilters, nullptr},
    {0, 0, "&Help"},
    {1, kCommandHelpContents, nullptr},
    {1, kCommandHelpSearch, nullptr},
    {1, kCommandProductSupport, nullptr},
    {1, 0, nullptr},
    {1, 0, "&Demos"},
    {2, kFirstDemoCommand + 0, "General Demo"},
    {2, kFirstDemoCommand + 1, "Schematic Editing Demo"},
    {2, kFirstDemoCommand + 2, "Text Circuit Demo"},
    {2, kFirstDemoCommand + 3, "Transient Analysis Demo"},
    {2, kFirstDemoCommand + 4, "AC Analysis Demo"},
    {2, kFirstDemoCommand + 5, "DC Analysis Demo"},
    {2, kFirstDemoCommand + 6, "Probe Demo"},
    {2, kFirstDemoCommand + 7, "Stepping Demo"},
    {2, kFirstDemoCommand + 8, "Monte Carlo Demo"},
    {2, kFirstDemoCommand + 9, "Performance Plot Demo"},
    {2, kFirstDemoCommand + 10, "3D Plot Demo"},
    {2, kFirstDemoCommand + 11, "Digital Simulation Demo"},
    {2, kFirstDemoCommand + 12, "Filter Designer Demo"},
    {2, kFirstDemoCommand + 13, "Component Editor Demo"},
    {2, kFirstDemoCommand + 14, "Dynamic DC Demo"},
    {2, kFirstDemoCommand + 15, "Transfer Function Demo"},
    {1, 0, nullptr},
    {1, kCommandTipOfTheDay, nullptr},
    {1, kCommandAbout, nullptr},
};

}  // namespace

// Works in two steps: the first static holds one string for each layout row, the second a copy of
// the rows whose text pointers lead into those strings. The returned span views the second, so
// callers may keep it and the text pointers for the rest of the run. Command texts are fixed at
// the first call.
std::span<const MenuTemplateItem> MainMenuTemplate() {
  // Built once: the texts live as long as the program.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> made;
    for (const MenuTemplateItem& item : kMainMenuLayout) {
      // Popup titles, separators and the demonstrations need no lookup, but they still get an
      // empty string, so that texts[i] belongs to row i of the layout. A command without a row in
      // the command table gets an empty text too.
      const CommandRow* row = item.id != 0 && item.text == nullptr ? FindCommandRow(item.id) : nullptr;
      made.push_back(row != nullptr ? CommandMenuText(*row) : std::string());
    }
    return made;
  }();
  static const std::vector<MenuTemplateItem> items = [] {
    std::vector<MenuTemplateItem> made;
    for (size_t i = 0; i < std::size(kMainMenuLayout); ++i) {
      MenuTemplateItem item = kMainMenuLayout[i];
      // The pointer leads into the finished texts vector. It has to be complete and unchanged from
      // here on, since growing it would move the strings and leave these pointers dangling. Popup
      // titles and separators keep what the layout gives them, because their id is 0.
      if (item.id != 0 && item.text == nullptr) item.text = texts[i].c_str();
      made.push_back(item);
    }
    return made;
  }();
  return items;
}

namespace {

// Names of the dynamic properties that tie a group's popup to its data. They hold plain addresses,
// which neither own the group or library nor keep it alive.
constexpr const char* kGroupProperty = "component_group";
constexpr const char* kLibraryProperty = "component_library";
// Marks the menu bar's Component popup, which an analysis takes out of the bar while it is set up.
constexpr const char* kMainComponentProperty = "main_component_popup";

// The component group whose popup this is (the popup carries it); null for other popups.
const ComponentGroup* FindMenuItemOwner(const QMenu& popup) {
  // A popup without the property gives an invalid QVariant, whose value is 0, and so a null
  // pointer. The address may be out of date: compare it with the loaded libraries before reading
  // through it.
  return reinterpret_cast<const ComponentGroup*>(popup.property(kGroupProperty).value<quintptr>());
}

const ComponentLibrary* LibraryOfPopup(const QMenu& popup) {
  return reinterpret_cast<const ComponentLibrary*>(popup.property(kLibraryProperty).value<quintptr>());
}

// Compares addresses without reading through the argument, so it can be asked about a library that
// has since been deleted.
bool IsLoadedLibrary(const ComponentLibrary* library) {
  for (const auto& loaded : ComponentLibraries()) {
    if (loaded.get() == library) return true;
  }
  return false;
}

// Searches depth first by address, the root itself included, and reads the tree but not the group
// asked about. A group that was deleted or moved elsewhere in memory is therefore simply not
// found.
bool GroupInTree(const ComponentGroup& root, const ComponentGroup* group) {
  if (&root == group) return true;
  for (const ComponentGroup& child : root.children) {
    if (GroupInTree(child, group)) return true;
  }
  return false;
}

// Empties a popup of the Component menu so that it can be filled anew: every item goes and the
// group popups made for it are deleted.
void RebuildComponentSubmenu(QMenu& popup) {
  // Clearing a menu does not delete its submenus, whose actions belong to the submenus themselves,
  // so they are deleted here. The parent test limits this to popups created as children of this
  // one. Deletion waits for the event loop, because a submenu may still be handling an event at
  // this moment.
  for (QAction* action : popup.actions()) {
    if (QMenu* submenu = action->menu(); submenu != nullptr && submenu->parent() == &popup) submenu->deleteLater();
  }
  popup.clear();
}

// Fills a popup with a group's subgroups (as popups built when they open) and components.
void AppendComponentMenuItems(MdiMainFrame& frame, QMenu& popup, const ComponentLibrary& library,
                              const ComponentGroup& group) {
  // Makes one level of the tree: subgroups become empty popups, and their own contents are made by
  // a later call when they open. The caller empties the popup first, as the entries are added
  // after whatever it holds.
  for (const MenuEntry& entry : ComponentMenuEntries(library, group, FirstComponentIndexOf(library))) {
    // The menus here cannot start a new column: a separator marks where one would start.
    if (entry.column_break) popup.addSeparator();
    switch (entry.kind) {
      case MenuEntry::Kind::separator:
        popup.addSeparator();
        break;
      case MenuEntry::Kind::popup: {
        auto* submenu = new QMenu(QString::fromStdString(entry.text), &popup);
        // Both properties are needed: UpdateComponentMenuState does not treat a popup lacking
        // either one as a component group's. The library's address is that of the loaded object
        // itself, which is what IsLoadedLibrary compares with.
        submenu->setProperty(kGroupProperty, QVariant::fromValue(reinterpret_cast<quintptr>(entry.group)));
        submenu->setProperty(kLibraryProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&library)));
        popup.addMenu(submenu);
        frame.ConnectPopup(*submenu);
        break;
      }
      case MenuEntry::Kind::item: {
        QAction* action = AppendMenuItem(popup, entry.id, entry.text.c_str());
        // The entry's own state is kept beside the enabled flag, because an analysis overwrites
        // that flag and the item must find its way back afterwards.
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
    // An item without the greyed property, such as a group popup or Find Component, reads as false
    // and so follows the analysis alone. An item marked greyed stays disabled in both cases.
    action->setEnabled(!analysis_running && !action->property("greyed").toBool());
  }
}

}  // namespace

// Removes the old tail by command id and appends the new one at the end of the popup, so the fixed
// entries before it keep their places. Calling it repeatedly does not pile up entries.
void RebuildRecentFileMenu(QMenu& file) {
  for (QAction* action : file.actions()) {
    if (action->menu() != nullptr) continue;
    const int id = MenuItemId(*action);
    // The range is inclusive and runs from the separator's id to the last slot's, hence the - 1:
    // with 5 slots, the last file id would be the first plus 4. It depends on the separator's id
    // lying just below the file ids, with no other File command between them. Exit is tested by
    // itself.
    if ((id >= kRecentFileSeparatorId && id <= kFirstRecentFileId + CLastUsed::kMaxSlots - 1) || id == kExitCommandId) {
      file.removeAction(action);
      // removeAction only takes the action out of the menu, so it is deleted separately. The loop
      // runs over a copy of the action list, which this does not disturb.
      delete action;
    }
  }
  for (const MenuEntry& entry : RecentFileMenuEntries(RecentFileList())) {
    if (entry.kind == MenuEntry::Kind::separator) {
      // The separator carries its id so that the next rebuild recognises and removes it; the fixed
      // separators of the popup are left alone.
      file.addSeparator()->setData(entry.id);
    } else {
      AppendMenuItem(file, entry.id, entry.text.c_str());
    }
  }
}

// Call this again whenever the set of loaded libraries changes, as the top level is not rebuilt
// when the popup opens. The recent components are missing until then; UpdateComponentMenuState
// adds them.
void BuildComponentMenu(MdiMainFrame& frame, QMenu& component) {
  RebuildComponentSubmenu(component);
  // Setting an invalid QVariant removes the property. The top level mixes the groups of several
  // libraries, so it belongs to none of them.
  component.setProperty(kLibraryProperty, QVariant());
  component.setProperty(kMainComponentProperty, true);
  for (const auto& library : ComponentLibraries()) {
    // The root group gets no popup of its own: its subgroups and components stand directly in the
    // Component popup, one library after another.
    AppendComponentMenuItems(frame, component, *library, library->rootGroup);
  }
  component.addSeparator();
  AppendMenuItem(component, kFindComponentCommand, "Find Component");
}

namespace {

// The recent components follow Find Component, numbered, after their separator: the items of
// the last opening are replaced by those of the list now.
void UpdateRecentComponentsMenu(QMenu& component) {
  for (QAction* action : component.actions()) {
    if (action->menu() != nullptr) continue;
    const int id = MenuItemId(*action);
    // The separator is tested apart from the numbered range, which is half open: first id up to,
    // but not including, first id plus capacity. Find Component matches neither and stays in
    // place, so the new items land after it.
    if (id == kRecentComponentSeparator ||
        (id >= kFirstRecentComponentCommand && id < kFirstRecentComponentCommand + kRecentComponentCapacity)) {
      component.removeAction(action);
      delete action;
    }
  }
  const std::vector<RecentComponentItem> recent = RecentComponentMenuItems();
  // With no recent components there is no separator either, and the popup ends with Find
  // Component.
  if (!recent.empty()) component.addSeparator()->setData(kRecentComponentSeparator);
  for (const RecentComponentItem& item : recent) AppendMenuItem(component, item.command, item.text.c_str());
}

}  // namespace

// Distinguishes three kinds of popup: the marked Component popup, a group's popup, and others,
// which are left untouched with false so that the caller sets their states.
bool UpdateComponentMenuState(MdiMainFrame& frame, QMenu& popup, bool analysis_running) {
  if (popup.property(kMainComponentProperty).toBool()) {
    // The recent items have to be in place before the states are applied, or those just added
    // would stay enabled during an analysis.
    UpdateRecentComponentsMenu(popup);
    ApplyComponentItemStates(popup, analysis_running);
    return true;
  }
  const ComponentGroup* group = FindMenuItemOwner(popup);
  const ComponentLibrary* library = LibraryOfPopup(popup);
  if (group == nullptr || library == nullptr) return false;
  // The old contents go before the library is checked, so a popup whose group has vanished ends up
  // empty instead of showing outdated components. In the check that follows, the library comes
  // first: its root group may be read only once the library is known to be loaded.
  RebuildComponentSubmenu(popup);
  // A popup left over from libraries that have gone since stays empty.
  if (IsLoadedLibrary(library) && GroupInTree(library->rootGroup, group)) {
    AppendComponentMenuItems(frame, popup, *library, *group);
  }
  // Group popups inside this one are greyed as well while an analysis runs, which keeps the deeper
  // levels closed.
  ApplyComponentItemStates(popup, analysis_running);
  return true;
}
