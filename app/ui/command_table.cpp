/*
 * Describes the program's commands in one constant table and gives small functions that read it. A
 * row ties a command id, or a run of consecutive ids, to its menu text, key, prompt, tool-bar
 * button and the part of the program that receives it. An id leads to its row through
 * FindCommandRow; from the row, CommandMenuText builds the text of a menu item, and
 * AcceleratorOfKeyText reads the spelling used in the key column into modifier bits and a key
 * code. The handler and enabled columns are plain text: nothing here calls or tests what they
 * name. No state changes, so the functions can be called in any order.
 */
#include "app/ui/command_table.h"

#include <QKeySequence>

#include "app/component_palettes.h"
#include "app/menu_entries.h"
#include "app/status_bar_text.h"
#include "app/ui/calculator_dialog.h"
#include "app/ui/command_ids.h"
#include "app/ui/default_properties_sheet.h"
#include "app/ui/demonstration_player.h"
#include "app/ui/help_window.h"
#include "app/ui/load_monte_carlo_file.h"
#include "app/ui/new_dialog.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/quanterel_app.h"
#include "app/ui/statistics_dialog.h"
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
#include "framework/toolbar_buttons.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_window.h"
#include "framework/ui/file_document.h"
#include "framework/ui/print_job.h"
#include "framework/ui/window_pictures.h"
#include "libraries/components/recent_components.h"
#include "libraries/components/ui/component_edit_dialog.h"
#include "libraries/components/ui/package_edit_dialog.h"
#include "libraries/models/ui/model_library_window.h"
#include "libraries/pcb_netlist_writer.h"
#include "netlist/spice_export_settings.h"
#include "platform/ui/mdi_main_frame.h"
#include "plots/dsp_control.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/cursor_trackers.h"
#include "plots/plot_cursors.h"
#include "plots/ui/monte_carlo_options_dialog.h"
#include "plots/ui/probe_commands.h"
#include "plots/ui/sensitivity_dialog.h"
#include "plots/ui/state_variables_dialog.h"
#include "plots/ui/transfer_function_dialog.h"
#include "specialplots/ui/graph3d_window.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_window.h"

namespace {

// Stands in the prompt column of the recent files' row, where other rows repeat their own id or
// hold 0. One string serves the whole run from kFirstRecentFileCommand to kLastRecentFileCommand,
// so the id cannot be worked out from the command id; it has to be read from the row. The %s means
// that the text needs a file name put in before it can be shown.
constexpr int kLoadFileString = 30600;  // "Load %s", the recent files' prompt

// Columns: id, last id of a family, menu text, key, prompt string, tool-bar button, route,
// handler, enabled. First the main frame's commands in the order of its command table (each
// popup the table names by its first item spelt out item by item), then the commands of the
// menu bar that the document windows handle, in menu order, then the keys and tool-bar buttons
// that have no menu item.
constexpr CommandRow kCommandTable[] = {
    {kCommandShowStatistics, kCommandShowStatistics, nullptr, "Alt+Z", 0, nullptr, CommandRoute::main_frame, "CMainFrame::OnShowStatistics", "always"},
    {kCommandPrintWindowImage, kCommandPrintWindowImage, nullptr, "Ctrl+Shift+W", 0, nullptr, CommandRoute::main_frame, "PrintWindowImage", "always"},
    {kCommandNew, kCommandNew, "&New...", "Ctrl+N", kCommandNew, "NEW", CommandRoute::main_frame, "RunNewCommand", "not active, not demo (but its input)"},
    {kCommandFileOpen, kCommandFileOpen, "&Open...", "Ctrl+O", kCommandFileOpen, "OPENFILE", CommandRoute::main_frame, "RunLoadFileDialog, OpenFileOfKind", "a handler exists"},
    {kModelExportSpice, kModelExportSpice, "Binary Library to SPICE &Text File...", nullptr, kModelExportSpice, "LBR2LIB", CommandRoute::document_views, "the model library view", "the view's"},
    {kCommandTextToLibrary, kCommandTextToLibrary, "SPICE Text File to &Binary Library...", nullptr, kCommandTextToLibrary, "LIB2LBR", CommandRoute::document_views, "the text circuit view", "the view's"},
    {kCommandTranslateToSpice, kCommandTranslateToSpice, "Schematic to SPICE &Netlist...", nullptr, kCommandTranslateToSpice, "CIR2CKT", CommandRoute::schematic_view, "OnTranslateToSpice", "no analysis set up, not demo"},
    {kCommandSaveVersion503, kCommandSaveVersion503, "QX6 Schematic to QX5 Version &1 Schematic File...", nullptr, kCommandSaveVersion503, nullptr, CommandRoute::schematic_view, "SaveOlderCircuitCommand", "no analysis set up, no path view"},
    {kCommandSaveVersion520, kCommandSaveVersion520, "QX6 Schematic to QX5 Version &2 Schematic File...", nullptr, kCommandSaveVersion520, nullptr, CommandRoute::schematic_view, "SaveOlderCircuitCommand", "no analysis set up, no path view"},
    {kCommandPcbProtel1, kCommandPcbProtel1, "Schematic to &Protel 1 Text File...", nullptr, kCommandPcbProtel1, nullptr, CommandRoute::schematic_view, "PcbNetlistCommand", "no analysis set up, no path view"},
    {kCommandPcbProtel2, kCommandPcbProtel2, "Schematic to Protel &2 Text File...", nullptr, kCommandPcbProtel2, nullptr, CommandRoute::schematic_view, "PcbNetlistCommand", "no analysis set up, no path view"},
    {kCommandPcbAccel, kCommandPcbAccel, "Schematic to &Accel Text File...", nullptr, kCommandPcbAccel, nullptr, CommandRoute::schematic_view, "PcbNetlistCommand", "no analysis set up, no path view"},
    {kCommandPcbOrcad, kCommandPcbOrcad, "Schematic to &OrCad Text File...", nullptr, kCommandPcbOrcad, nullptr, CommandRoute::schematic_view, "PcbNetlistCommand", "no analysis set up, no path view"},
    {kCommandLoadMonteCarloFile, kCommandLoadMonteCarloFile, "Load &MC File...", nullptr, kCommandLoadMonteCarloFile, nullptr, CommandRoute::main_frame, "LoadMonteCarloFile", "no analysis open"},
    {kCommandClose, kCommandClose, "&Close", "Ctrl+F4", kCommandClose, nullptr, CommandRoute::main_frame, "closes the active document frame", "a view, not active, not demo"},
    {kCommandDelete, kCommandDelete, "&Delete...", nullptr, kCommandDelete, "FILEDEL", CommandRoute::main_frame, "DeleteFileCommand", "not demo"},
    {kCommandPrintSetup, kCommandPrintSetup, "Pr&int Setup...", nullptr, kCommandPrintSetup, "PRTSETUP", CommandRoute::main_frame, "PrintSetupDialog", "always"},
    {kExitCommandId, kExitCommandId, "E&xit", "Alt+F4", kExitCommandId, nullptr, CommandRoute::main_frame, "closes the main window", "not demo"},
    {kCommandStepBox, kCommandStepBox, "&Step Box...", nullptr, kCommandStepBox, "STEP", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandMirrorBox, kCommandMirrorBox, "&Mirror Box...", nullptr, kCommandMirrorBox, "MIRROR", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandRotateBox, kCommandRotateBox, "&Rotate", "Ctrl+R", kCommandRotateBox, "ROTATE", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandFlipRegionX, kCommandFlipRegionX, "Flip &X", nullptr, kCommandFlipRegionX, "FILPX", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandFlipRegionY, kCommandFlipRegionY, "Flip &Y", nullptr, kCommandFlipRegionY, "FLIPY", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandMakeMacro, kCommandMakeMacro, "&Make Macro...", "Ctrl+M", kCommandMakeMacro, nullptr, CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandCircuitProperties, kCommandCircuitProperties, "&Properties...", "F10", kCommandCircuitProperties, "PROPERTY", CommandRoute::document_views, "the views", "the view's"},
    {kCommandAttributeDisplay, kCommandAttributeDisplay, "&Attributes...", nullptr, kCommandAttributeDisplay, "ATTDISP", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kModeColor, kModeColor, "C&olor...", nullptr, kModeColor, "COLOR", CommandRoute::document_views, "the views", "the view's"},
    {kCommandSchematicFont, kCommandSchematicFont, "&Font...", nullptr, kCommandSchematicFont, "FONT", CommandRoute::document_views, "the views", "the view's"},
    {kCommandRenameComponents, kCommandRenameComponents, "&Rename Components", nullptr, kCommandRenameComponents, nullptr, CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandRenameDefines, kCommandRenameDefines, "Rename &Defines", nullptr, kCommandRenameDefines, nullptr, CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandResetNodePositions, kCommandResetNodePositions, "Reset Node Positions", nullptr, kCommandResetNodePositions, nullptr, CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandCopyVisibleBitmap, kCommandCopyVisibleBitmap, "Copy the Visible Portion of Window in BMP Format", nullptr, kCommandCopyVisibleBitmap, nullptr, CommandRoute::document_views, "the views", "the view's"},
    {kCommandCopyBoxBitmap, kCommandCopyBoxBitmap, "Copy the Select Box Part in BMP Format", nullptr, kCommandCopyBoxBitmap, nullptr, CommandRoute::document_views, "the views", "the view's"},
    {kCommandCopyWindowPicture, kCommandCopyWindowPicture, "Copy the Entire Window in WMF Format", nullptr, kCommandCopyWindowPicture, nullptr, CommandRoute::document_views, "the views", "the view's"},
    {kCommandCopyWindowPictureEnhanced, kCommandCopyWindowPictureEnhanced, "Copy the Entire Window in EMF Format", nullptr, kCommandCopyWindowPictureEnhanced, nullptr, CommandRoute::document_views, "the views", "the view's"},
    {kCommandSaveWindowPicture, kCommandSaveWindowPicture, "Copy the Entire Window to a Picture File...", nullptr, kCommandSaveWindowPicture, nullptr, CommandRoute::document_views, "the views", "the view's"},
    {kFirstRecentComponentCommand, kFirstRecentComponentCommand + kRecentComponentCapacity - 1, nullptr, nullptr, 0, nullptr, CommandRoute::main_frame, "RecentComponent, CMainFrame::StartComponentPlacement", "not active"},
    {kFirstComponentButtonCommand, kFirstComponentButtonCommand + kComponentButtonCount - 1, nullptr, nullptr, 0, "TCOMP01", CommandRoute::main_frame, "CMainFrame::OnComponentButton", "a component, not active, not demo"},
    {kCommandMaximize, kCommandMaximize, "Maximize", nullptr, kCommandMaximize, "MAKEMAX", CommandRoute::main_frame, "MapProbeWindowLayout", "a view exists"},
    {kCommandOverlap, kCommandOverlap, "Overlap", nullptr, kCommandOverlap, "MAKEQRT", CommandRoute::main_frame, "MapProbeWindowLayout", "active"},
    {kCommandCalculator, kCommandCalculator, "Calculator...", nullptr, kCommandCalculator, "CALC", CommandRoute::main_frame, "OpenCalculator", "the calculator's"},
    {kComponentEditorCommand, kComponentEditorCommand, "Component Editor...", nullptr, kComponentEditorCommand, nullptr, CommandRoute::main_frame, "CMainFrame::OnComponentEditor", "not active"},
    {kPackageEditorCommand, kPackageEditorCommand, "&Package Editor...", nullptr, kPackageEditorCommand, nullptr, CommandRoute::main_frame, "RunPackageEditor", "no analysis open"},
    {kCommandShapeEditor, kCommandShapeEditor, "&Shape Editor...", nullptr, kCommandShapeEditor, nullptr, CommandRoute::main_frame, "RunShapeEditor", "no analysis open"},
    {kStatusBarId, kStatusBarId, "&Status Bar", nullptr, kStatusBarId, nullptr, CommandRoute::main_frame, "CMainFrame::ToggleStatusBar", "always; checked while shown"},
    {kCommandMainToolBar, kCommandMainToolBar, "Main &Tool Bar", "Ctrl+0", kCommandMainToolBar, nullptr, CommandRoute::main_frame, "CMainFrame::ToggleMainToolBars", "always; checked while a main bar shows"},
    {kCommandPreferences, kCommandPreferences, "&Preferences...", "Ctrl+Shift+P", kCommandPreferences, "PREF", CommandRoute::main_frame, "RunPreferencesSheet", "a handler exists"},
    {kCommandDefaultProperties, kCommandDefaultProperties, "&Default Properties For New Circuits...", nullptr, kCommandDefaultProperties, nullptr, CommandRoute::main_frame, "RunDefaultPropertiesSheet", "a handler exists"},
    {kCommandGlobalSettings, kCommandGlobalSettings, "&Global Settings...", "Ctrl+Shift+G", kCommandGlobalSettings, "GS", CommandRoute::main_frame, "CGlobalSettingsDlg", "a handler exists"},
    {kCommandUserDefinitions, kCommandUserDefinitions, "&User Definitions", nullptr, kCommandUserDefinitions, nullptr, CommandRoute::main_frame, "OpenUserDefinitions", "not demo, not active"},
    {kFirstPaletteCommand, kFirstPaletteCommand + kPaletteCount - 1, nullptr, nullptr, kFirstPaletteCommand, nullptr, CommandRoute::main_frame, "CMainFrame::TogglePalette", "the palette lists a component, no run"},
    {kCommandShowAttributeText, kCommandShowAttributeText, "Attribute Text", nullptr, kCommandShowAttributeText, "COMPTEXT", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowCommandText, kCommandShowCommandText, "Command Text", "Alt+.", kCommandShowCommandText, "COMMAND", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowGridText, kCommandShowGridText, "Grid Text", nullptr, kCommandShowGridText, "GRIDTEXT", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowNodeNumbers, kCommandShowNodeNumbers, "Node Numbers", nullptr, kCommandShowNodeNumbers, "NODE", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowNodeVoltages, kCommandShowNodeVoltages, "Node Voltages / States", nullptr, kCommandShowNodeVoltages, "NODEV", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowCurrent, kCommandShowCurrent, "Current", nullptr, kCommandShowCurrent, nullptr, CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowPower, kCommandShowPower, "Power", nullptr, kCommandShowPower, nullptr, CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowCondition, kCommandShowCondition, "Condition", nullptr, kCommandShowCondition, nullptr, CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowPinConnections, kCommandShowPinConnections, "Pin Connections", nullptr, kCommandShowPinConnections, "PIN", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowBorder, kCommandShowBorder, "Border", nullptr, kCommandShowBorder, "BORDER", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowTitle, kCommandShowTitle, "Title", nullptr, kCommandShowTitle, "TITLE", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowCrossHair, kCommandShowCrossHair, "Cross-hair Cursor", nullptr, kCommandShowCrossHair, "CROSS", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kCommandShowGrid, kCommandShowGrid, "Grid", nullptr, kCommandShowGrid, "GRID", CommandRoute::schematic_view, "the schematic view", "the view's"},
    {kModeSelect, kModeSelect, "&Select", "Ctrl+E", kModeSelect, "SELECT", CommandRoute::document_views, "CDrawView::SetMode", "the view's"},
    {kModeComponent, kModeComponent, "&Component", "Ctrl+D", kModeComponent, "COMP", CommandRoute::schematic_view, "CDrawView::SetMode", "the view's"},
    {kModeText, kModeText, "&Text", "Ctrl+T", kModeText, "TEXT", CommandRoute::document_views, "CDrawView::SetMode", "the view's"},
    {kModeWire, kModeWire, "&Wire", "Ctrl+W", kModeWire, "WIRE", CommandRoute::schematic_view, "CDrawView::SetMode", "the view's"},
    {kModeWireDiagonal, kModeWireDiagonal, "&WireD", nullptr, kModeWireDiagonal, "WIRED", CommandRoute::schematic_view, "CDrawView::SetMode", "the view's"},
    {kModeFlag, kModeFlag, "&Flag", nullptr, kModeFlag, "FLAG", CommandRoute::schematic_view, "CDrawView::SetMode", "the view's"},
    {kModeInfo, kModeInfo, "&Info", "Ctrl+I", kModeInfo, "INFO", CommandRoute::schematic_view, "CDrawView::SetMode", "the view's"},
    {kModeHelp, kModeHelp, "&Help", "Ctrl+H", kModeHelp, "HELP", CommandRoute::schematic_view, "CDrawView::SetMode", "the view's"},
    {kCommandAnalysisTransient, kCommandAnalysisTransient, "&Transient...", "Alt+1", kCommandAnalysisTransient, nullptr, CommandRoute::main_frame, "RunCircuitAnalysis", "a circuit window, no analysis open"},
    {kCommandAnalysisAc, kCommandAnalysisAc, "&AC...", "Alt+2", kCommandAnalysisAc, nullptr, CommandRoute::main_frame, "RunCircuitAnalysis", "a circuit window, no analysis open"},
    {kCommandAnalysisDc, kCommandAnalysisDc, "&DC...", "Alt+3", kCommandAnalysisDc, nullptr, CommandRoute::main_frame, "RunCircuitAnalysis", "a circuit window, no analysis open"},
    {kCommandProbeTransient, kCommandProbeTransient, "Probe Transient...", "Ctrl+Alt+1", kCommandProbeTransient, nullptr, CommandRoute::main_frame, "RunCircuitProbe", "a circuit window, no analysis open"},
    {kCommandProbeAc, kCommandProbeAc, "Probe AC...", "Ctrl+Alt+2", kCommandProbeAc, nullptr, CommandRoute::main_frame, "RunCircuitProbe", "a circuit window, no analysis open"},
    {kCommandProbeDc, kCommandProbeDc, "Probe DC...", "Ctrl+Alt+3", kCommandProbeDc, nullptr, CommandRoute::main_frame, "RunCircuitProbe", "a circuit window, no analysis open"},
    {kCommandDynamicDc, kCommandDynamicDc, "D&ynamic DC", "Alt+4", kCommandDynamicDc, nullptr, CommandRoute::main_frame, "EnterDynamicDc, CMainFrame::LeaveDynamicDcMode", "DynDC on, or the topmost circuit window is a schematic; checked while on"},
    {kCommandTransferFunction, kCommandTransferFunction, "Transfer &Function...", "Alt+5", kCommandTransferFunction, nullptr, CommandRoute::main_frame, "RunTransferFunctionDialog", "OperatingPointDialogsAllowed"},
    {kCommandSensitivity, kCommandSensitivity, "&Sensitivity...", "Alt+6", kCommandSensitivity, nullptr, CommandRoute::main_frame, "RunSensitivityDialog", "OperatingPointDialogsAllowed"},
    {kCommandActiveFilters, kCommandActiveFilters, "&Active Filters...", nullptr, kCommandActiveFilters, nullptr, CommandRoute::main_frame, "OnActiveFilters", "no analysis open, no path-delay view"},
    {kCommandPassiveFilters, kCommandPassiveFilters, "&Passive Filters...", nullptr, kCommandPassiveFilters, nullptr, CommandRoute::main_frame, "OnPassiveFilters", "no analysis open, no path-delay view"},
    {kCommandHelpContents, kCommandHelpContents, "&Contents", "F1", kCommandHelpContents, nullptr, CommandRoute::main_frame, "the help window's contents", "always"},
    {kCommandHelpSearch, kCommandHelpSearch, "&Search for Help On...", nullptr, kCommandHelpSearch, nullptr, CommandRoute::main_frame, "the help window's search", "always"},
    {kCommandProductSupport, kCommandProductSupport, "&Product Support", nullptr, kCommandProductSupport, nullptr, CommandRoute::main_frame, "the help window's support topic", "always"},
    {kCommandTipOfTheDay, kCommandTipOfTheDay, "Tip of the Day...", nullptr, kCommandTipOfTheDay, nullptr, CommandRoute::main_frame, "ShowTipOfTheDay", "always"},
    {kCommandAbout, kCommandAbout, "&About Quanterel...", nullptr, kCommandAbout, nullptr, CommandRoute::main_frame, "the About box", "always"},
    {kFirstDemoCommand, kLastDemoCommand, nullptr, nullptr, kFirstDemoCommand, nullptr, CommandRoute::main_frame, "MapDemonstrationCommands", "always"},
    {kCommandRun, kCommandRun, "&Run", "F2", kCommandRun, nullptr, CommandRoute::analysis_view, "CG2DDraw::OnRun", "active, not running"},
    {kCommandLimits, kCommandLimits, "&Limits...", "F9", kCommandLimits, "LIMITS", CommandRoute::main_frame, "CG2DDraw::OpenAnalysisLimitsDialog", "active, not DynDC, not running; checked while open"},
    {kCommandStepping, kCommandStepping, "&Stepping...", "F11", kCommandStepping, "STEPPING", CommandRoute::main_frame, "CG2DDraw::OpenSteppingDialog", "active, not DynDC, not running"},
    {kCommandNumericOutput, kCommandNumericOutput, "&Numeric Output", "F5", kCommandNumericOutput, nullptr, CommandRoute::main_frame, "OpenTextWindowFile of the numeric output", "active, not DynDC, not running, output exists"},
    {kCommandAnalysisWindow, kCommandAnalysisWindow, "Analysis Window", "F4", kCommandAnalysisWindow, "AGRAPH", CommandRoute::main_frame, "activates the analysis plot window", "active; checked while active"},
    {kCommandStateVariables, kCommandStateVariables, "State &Variables Editor...", "F12", kCommandStateVariables, "VID", CommandRoute::main_frame, "OpenStateVariablesEditor", "active, not DynDC, not running, not probing"},
    {kCommandDspParameters, kCommandDspParameters, "&DSP Parameters...", nullptr, kCommandDspParameters, nullptr, CommandRoute::main_frame, "RunDspDialog", "active, not DynDC, not running"},
    {kCommandAdd3DWindow, kCommandAdd3DWindow, "&Add 3D Window...", nullptr, kCommandAdd3DWindow, "G3DADD", CommandRoute::main_frame, "MapPlotWindowLists", "the plot-window popups'"},
    {kCommandDelete3DWindow, kCommandDelete3DWindow, "&Delete 3D Window...", nullptr, kCommandDelete3DWindow, "G3DDEL", CommandRoute::main_frame, "MapPlotWindowLists", "active, not running, not DynDC, a window listed"},
    {kFirst3DWindowItem, kFirst3DWindowItem + kPlotWindowItemCount - 1, nullptr, nullptr, kFirst3DWindowItem, nullptr, CommandRoute::main_frame, "MapPlotWindowLists", "the window listed"},
    {kCommandAddPerformanceWindow, kCommandAddPerformanceWindow, "&Add Performance Window...", nullptr, kCommandAddPerformanceWindow, "PERFADD", CommandRoute::main_frame, "MapPlotWindowLists", "the plot-window popups'"},
    {kCommandDeletePerformanceWindow, kCommandDeletePerformanceWindow, "&Delete Performance Window...", nullptr, kCommandDeletePerformanceWindow, "PERFDEL", CommandRoute::main_frame, "MapPlotWindowLists", "active, not running, not DynDC, a window listed"},
    {kFirstPerformanceWindowItem, kFirstPerformanceWindowItem + kPlotWindowItemCount - 1, nullptr, nullptr, kFirstPerformanceWindowItem, nullptr, CommandRoute::main_frame, "MapPlotWindowLists", "the window listed"},
    {kCommandMonteCarloOptions, kCommandMonteCarloOptions, "&Options...", nullptr, kCommandMonteCarloOptions, "MCOP", CommandRoute::main_frame, "RunMonteCarloOptions", "active, not running, not DynDC"},
    {kCommandAddHistogram, kCommandAddHistogram, "&Add Histogram...", nullptr, kCommandAddHistogram, "MCADD", CommandRoute::main_frame, "MapPlotWindowLists", "the plot-window popups'"},
    {kCommandDeleteHistograms, kCommandDeleteHistograms, "&Delete Histograms...", nullptr, kCommandDeleteHistograms, "MCDEL", CommandRoute::main_frame, "MapPlotWindowLists", "active, not running, not DynDC, a window listed"},
    {kFirstMonteCarloWindowItem, kFirstMonteCarloWindowItem + kPlotWindowItemCount - 1, nullptr, nullptr, kFirstMonteCarloWindowItem, nullptr, CommandRoute::main_frame, "MapPlotWindowLists", "the window listed"},
    {kCommandAnimateOptions, kCommandAnimateOptions, "Animate Options...", nullptr, kCommandAnimateOptions, "ANIMATE", CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandAddProbePlot, kCommandAddProbePlot, "&Add Plot", nullptr, kCommandAddProbePlot, nullptr, CommandRoute::analysis_view, "CG2DDraw::AddProbeExpression (probe mode)", "probing"},
    {kCommandDeleteAllProbePlots, kCommandDeleteAllProbePlots, "Delete All Plots", "Ctrl+F9", kCommandDeleteAllProbePlots, nullptr, CommandRoute::analysis_view, "CG2DDraw::OnDeleteAllPlots (probe mode)", "probing, a plot"},
    {kFirstRecentFileCommand, kLastRecentFileCommand, nullptr, nullptr, kLoadFileString, nullptr, CommandRoute::application, "CQuanterelApp::OnRecentFile", "no analysis running, not demo"},
    // The analysis window's menus that the analysis plot view handles: its kind's popup, Scope
    // and probe mode's popups (the rows above give the main frame's items of these menus).
    {kCommandReduceDataPoints, kCommandReduceDataPoints, "R&educe Data Points...", nullptr, kCommandReduceDataPoints, nullptr, CommandRoute::main_frame, "RunReduceDialog", "active, not DynDC, not running"},
    {kModeScale, kModeScale, "&Scale", "F7", kModeScale, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kModeCursor, kModeCursor, "&Cursor", "F8", kModeCursor, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandAutoScale, kCommandAutoScale, "&Auto Scale", "F6", kCommandAutoScale, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandRestoreLimitScales, kCommandRestoreLimitScales, "Restore Limit Scales", "Ctrl+Home", kCommandRestoreLimitScales, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandSameYScales, kCommandSameYScales, "Same Y Scales", nullptr, kCommandSameYScales, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandNormalizeAtCursor, kCommandNormalizeAtCursor, "&Normalize At Cursor", "Ctrl+N", kCommandNormalizeAtCursor, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandAlignCursors, kCommandAlignCursors, "Align Cursors", nullptr, kCommandAlignCursors, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandKeepCursorsOnSameBranch, kCommandKeepCursorsOnSameBranch, "Keep Cursors on Same Branch", nullptr, kCommandKeepCursorsOnSameBranch, nullptr, CommandRoute::analysis_view, "CAPDraw::OnKeepCursorsOnBranch", "cursor mode; checked while the option is on"},
    {kCommandGotoX, kCommandGotoX, "Go to &X...", "Shift+Ctrl+X", kCommandGotoX, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandGotoY, kCommandGotoY, "Go to &Y...", "Shift+Ctrl+Y", kCommandGotoY, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandGotoPerformance, kCommandGotoPerformance, "Go to &Performance...", nullptr, kCommandGotoPerformance, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCursorNext, kCursorNext, "&Next", nullptr, kCursorNext, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCursorPeak, kCursorPeak, "&Peak", nullptr, kCursorPeak, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCursorValley, kCursorValley, "&Valley", nullptr, kCursorValley, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCursorHigh, kCursorHigh, "&High", nullptr, kCursorHigh, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCursorLow, kCursorLow, "&Low", nullptr, kCursorLow, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCursorInflection, kCursorInflection, "&Inflection", nullptr, kCursorInflection, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCursorGlobalHigh, kCursorGlobalHigh, "&Global High", nullptr, kCursorGlobalHigh, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCursorGlobalLow, kCursorGlobalLow, "Global L&ow", nullptr, kCursorGlobalLow, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandTagLeftCursor, kCommandTagLeftCursor, "Tag &Left Cursor", "Ctrl+L", kCommandTagLeftCursor, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandTagRightCursor, kCommandTagRightCursor, "Tag &Right Cursor", "Ctrl+R", kCommandTagRightCursor, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandTagHorizontal, kCommandTagHorizontal, "Tag &Horizontal", "Shift+Ctrl+H", kCommandTagHorizontal, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandTagVertical, kCommandTagVertical, "Tag &Vertical", "Shift+Ctrl+V", kCommandTagVertical, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandTrackerCursor, kCommandTrackerCursor, "&Cursor", "Ctrl+Shift+C", kCommandTrackerCursor, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandTrackerIntercept, kCommandTrackerIntercept, "&Intercept", "Ctrl+I", kCommandTrackerIntercept, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandTrackerMouse, kCommandTrackerMouse, "&Mouse", "Ctrl+M", kCommandTrackerMouse, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandDataPoints, kCommandDataPoints, "&Data Points", nullptr, kCommandDataPoints, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandRuler, kCommandRuler, "&Ruler", nullptr, kCommandRuler, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandTokens, kCommandTokens, "&Tokens", nullptr, kCommandTokens, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandXGrid, kCommandXGrid, "&Horizontal Axis Grids", nullptr, kCommandXGrid, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandYGrid, kCommandYGrid, "&Vertical Axis Grids", nullptr, kCommandYGrid, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandMinorLogGrids, kCommandMinorLogGrids, "&Minor Log Grids", nullptr, kCommandMinorLogGrids, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandBaseline, kCommandBaseline, "&Baseline", nullptr, kCommandBaseline, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandHorizontalCursor, kCommandHorizontalCursor, "Horizontal &Cursor", nullptr, kCommandHorizontalCursor, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandDeleteAllObjects, kCommandDeleteAllObjects, "Delete All Objects", nullptr, kCommandDeleteAllObjects, nullptr, CommandRoute::analysis_view, "the analysis plot view", "the view's"},
    {kCommandProbeNewRun, kCommandProbeNewRun, "&New Run", "F2", kCommandProbeNewRun, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandDeleteProbePlots, kCommandDeleteProbePlots, "Delete Plots...", nullptr, kCommandDeleteProbePlots, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandSeparateAnalogDigital, kCommandSeparateAnalogDigital, "Separate Analog and Digital", nullptr, kCommandSeparateAnalogDigital, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandOneTrace, kCommandOneTrace, "One Trace", nullptr, kCommandOneTrace, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandManyTraces, kCommandManyTraces, "Many Traces", nullptr, kCommandManyTraces, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandSaveAllProbed, kCommandSaveAllProbed, "Save All", nullptr, kCommandSaveAllProbed, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandSaveVAndIOnly, kCommandSaveVAndIOnly, "Save V and I Only", nullptr, kCommandSaveVAndIOnly, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 1, kFirstProbeGraphGroup + 1, "1", nullptr, kFirstProbeGraphGroup + 1, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 2, kFirstProbeGraphGroup + 2, "2", nullptr, kFirstProbeGraphGroup + 2, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 3, kFirstProbeGraphGroup + 3, "3", nullptr, kFirstProbeGraphGroup + 3, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 4, kFirstProbeGraphGroup + 4, "4", nullptr, kFirstProbeGraphGroup + 4, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 5, kFirstProbeGraphGroup + 5, "5", nullptr, kFirstProbeGraphGroup + 5, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 6, kFirstProbeGraphGroup + 6, "6", nullptr, kFirstProbeGraphGroup + 6, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 7, kFirstProbeGraphGroup + 7, "7", nullptr, kFirstProbeGraphGroup + 7, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 8, kFirstProbeGraphGroup + 8, "8", nullptr, kFirstProbeGraphGroup + 8, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeGraphGroup + 9, kFirstProbeGraphGroup + 9, "9", nullptr, kFirstProbeGraphGroup + 9, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandExitProbe, kCommandExitProbe, "E&xit Probe", "F3", kCommandExitProbe, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity, kFirstProbeQuantity, "Voltage", nullptr, kFirstProbeQuantity, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 1, kFirstProbeQuantity + 1, "Current", nullptr, kFirstProbeQuantity + 1, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 2, kFirstProbeQuantity + 2, "Power", nullptr, kFirstProbeQuantity + 2, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 3, kFirstProbeQuantity + 3, "Resistance", nullptr, kFirstProbeQuantity + 3, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 4, kFirstProbeQuantity + 4, "Charge", nullptr, kFirstProbeQuantity + 4, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 5, kFirstProbeQuantity + 5, "Capacitance", nullptr, kFirstProbeQuantity + 5, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 6, kFirstProbeQuantity + 6, "Flux", nullptr, kFirstProbeQuantity + 6, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 7, kFirstProbeQuantity + 7, "Inductance", nullptr, kFirstProbeQuantity + 7, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 8, kFirstProbeQuantity + 8, "B Field", nullptr, kFirstProbeQuantity + 8, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 9, kFirstProbeQuantity + 9, "H Field", nullptr, kFirstProbeQuantity + 9, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 10, kFirstProbeQuantity + 10, "Time", nullptr, kFirstProbeQuantity + 10, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandProbeYLinear, kCommandProbeYLinear, "Linear", nullptr, kCommandProbeYLinear, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandProbeYLog, kCommandProbeYLog, "Log", nullptr, kCommandProbeYLog, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 11, kFirstProbeQuantity + 11, "Voltage", nullptr, kFirstProbeQuantity + 11, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 12, kFirstProbeQuantity + 12, "Current", nullptr, kFirstProbeQuantity + 12, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 13, kFirstProbeQuantity + 13, "Power", nullptr, kFirstProbeQuantity + 13, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 14, kFirstProbeQuantity + 14, "Resistance", nullptr, kFirstProbeQuantity + 14, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 15, kFirstProbeQuantity + 15, "Charge", nullptr, kFirstProbeQuantity + 15, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 16, kFirstProbeQuantity + 16, "Capacitance", nullptr, kFirstProbeQuantity + 16, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 17, kFirstProbeQuantity + 17, "Flux", nullptr, kFirstProbeQuantity + 17, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 18, kFirstProbeQuantity + 18, "Inductance", nullptr, kFirstProbeQuantity + 18, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 19, kFirstProbeQuantity + 19, "B Field", nullptr, kFirstProbeQuantity + 19, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 20, kFirstProbeQuantity + 20, "H Field", nullptr, kFirstProbeQuantity + 20, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 21, kFirstProbeQuantity + 21, "Time", nullptr, kFirstProbeQuantity + 21, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandProbeXLinear, kCommandProbeXLinear, "Linear", nullptr, kCommandProbeXLinear, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kCommandProbeXLog, kCommandProbeXLog, "Log", nullptr, kCommandProbeXLog, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 22, kFirstProbeQuantity + 22, "Voltage", nullptr, kFirstProbeQuantity + 22, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 23, kFirstProbeQuantity + 23, "Current", nullptr, kFirstProbeQuantity + 23, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 24, kFirstProbeQuantity + 24, "Inoise", nullptr, kFirstProbeQuantity + 24, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 25, kFirstProbeQuantity + 25, "Onoise", nullptr, kFirstProbeQuantity + 25, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 26, kFirstProbeQuantity + 26, "Frequency", nullptr, kFirstProbeQuantity + 26, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 27, kFirstProbeQuantity + 27, "Magnitude", nullptr, kFirstProbeQuantity + 27, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 28, kFirstProbeQuantity + 28, "Magnitude(dB)", nullptr, kFirstProbeQuantity + 28, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 29, kFirstProbeQuantity + 29, "Phase", nullptr, kFirstProbeQuantity + 29, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 30, kFirstProbeQuantity + 30, "Group Delay", nullptr, kFirstProbeQuantity + 30, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 31, kFirstProbeQuantity + 31, "Real Part", nullptr, kFirstProbeQuantity + 31, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 32, kFirstProbeQuantity + 32, "Imag Part", nullptr, kFirstProbeQuantity + 32, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 33, kFirstProbeQuantity + 33, "Voltage", nullptr, kFirstProbeQuantity + 33, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 34, kFirstProbeQuantity + 34, "Current", nullptr, kFirstProbeQuantity + 34, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 35, kFirstProbeQuantity + 35, "Inoise", nullptr, kFirstProbeQuantity + 35, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 36, kFirstProbeQuantity + 36, "Onoise", nullptr, kFirstProbeQuantity + 36, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 37, kFirstProbeQuantity + 37, "Frequency", nullptr, kFirstProbeQuantity + 37, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 38, kFirstProbeQuantity + 38, "Magnitude", nullptr, kFirstProbeQuantity + 38, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 39, kFirstProbeQuantity + 39, "Magnitude(dB)", nullptr, kFirstProbeQuantity + 39, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 40, kFirstProbeQuantity + 40, "Phase", nullptr, kFirstProbeQuantity + 40, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 41, kFirstProbeQuantity + 41, "Group Delay", nullptr, kFirstProbeQuantity + 41, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 42, kFirstProbeQuantity + 42, "Real Part", nullptr, kFirstProbeQuantity + 42, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 43, kFirstProbeQuantity + 43, "Imag Part", nullptr, kFirstProbeQuantity + 43, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 44, kFirstProbeQuantity + 44, "Voltage", nullptr, kFirstProbeQuantity + 44, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 45, kFirstProbeQuantity + 45, "Current", nullptr, kFirstProbeQuantity + 45, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 46, kFirstProbeQuantity + 46, "Power", nullptr, kFirstProbeQuantity + 46, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 47, kFirstProbeQuantity + 47, "Voltage", nullptr, kFirstProbeQuantity + 47, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 48, kFirstProbeQuantity + 48, "Current", nullptr, kFirstProbeQuantity + 48, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    {kFirstProbeQuantity + 49, kFirstProbeQuantity + 49, "Power", nullptr, kFirstProbeQuantity + 49, nullptr, CommandRoute::analysis_view, "the probe mode of the analysis plot view", "probing"},
    // The menu bar's commands of the document windows and the MDI frame's window commands.
    {kCommandSave, kCommandSave, "&Save", "Ctrl+S", kCommandSave, "SAVEFILE", CommandRoute::document_views, "CIODraw's Save", "the view's"},
    {kCommandSaveAs, kCommandSaveAs, "Save &As...", nullptr, kCommandSaveAs, nullptr, CommandRoute::document_views, "CIODraw's Save As", "the view's"},
    {kCommandRevert, kCommandRevert, "&Revert", nullptr, kCommandRevert, "REVERT", CommandRoute::document_views, "CIODraw's Revert", "the view's"},
    {kCommandPrint, kCommandPrint, "&Print...", "Ctrl+P", kCommandPrint, "PRINT", CommandRoute::document_views, "the views' print", "the view's"},
    {kCommandPrintPreview, kCommandPrintPreview, "Print Pre&view...", nullptr, kCommandPrintPreview, "PPREVIEW", CommandRoute::document_views, "the views' print preview", "the view's"},
    {kCommandUndo, kCommandUndo, "&Undo", "Ctrl+Z", kCommandUndo, "UNDO", CommandRoute::document_views, "the views' undo", "the view's"},
    {kCommandCut, kCommandCut, "Cu&t", "Ctrl+X", kCommandCut, "CUT", CommandRoute::document_views, "the views' cut", "the view's"},
    {kCommandCopy, kCommandCopy, "&Copy", "Ctrl+C", kCommandCopy, "COPY", CommandRoute::document_views, "the views' copy", "the view's"},
    {kCommandPaste, kCommandPaste, "&Paste", "Ctrl+V", kCommandPaste, "PASTE", CommandRoute::document_views, "the views' paste", "the view's"},
    {kCommandClear, kCommandClear, "Cl&ear", "Del", kCommandClear, "CLEAR", CommandRoute::document_views, "the views' clear", "the view's"},
    {kCommandSelectAll, kCommandSelectAll, "Select &All", "Ctrl+A", kCommandSelectAll, "SELECTAL", CommandRoute::document_views, "the views' select all", "the view's"},
    {kCommandBringToFront, kCommandBringToFront, "Bring to Front", nullptr, kCommandBringToFront, "TOFRONT", CommandRoute::document_views, "the schematic and analysis views", "the view's"},
    {kCommandSendToBack, kCommandSendToBack, "Send to Back", nullptr, kCommandSendToBack, "TOBACK", CommandRoute::document_views, "the schematic and analysis views", "the view's"},
    {kCommandFind, kCommandFind, "&Find...", "Ctrl+F", kCommandFind, "FIND", CommandRoute::circuit_views, "the circuit windows' Find", "the view's"},
    {kCommandFindAgain, kCommandFindAgain, "Repeat &Last Find", "F3", kCommandFindAgain, "REPEAT", CommandRoute::circuit_views, "the circuit windows' Find again", "the view's"},
    {kCommandReplace, kCommandReplace, "&Replace...", nullptr, kCommandReplace, nullptr, CommandRoute::document_views, "the text circuit view's Replace", "the view's"},
    {kFindComponentCommand, kFindComponentCommand, "Find Component", nullptr, kFindComponentCommand, "FINDCOMP", CommandRoute::main_frame, "OnFindComponent", "not active"},
    {kCommandWindowCascade, kCommandWindowCascade, "&Cascade", "Shift+F5", kCommandWindowCascade, "CASCADE", CommandRoute::main_frame, "MdiMainFrame: cascade", "a document window"},
    {kCommandWindowTileHorizontal, kCommandWindowTileHorizontal, "Tile &Horizontal", nullptr, kCommandWindowTileHorizontal, "TILEH", CommandRoute::main_frame, "MdiMainFrame: tile", "a document window"},
    {kCommandWindowTileVertical, kCommandWindowTileVertical, "&Tile Vertical", "Shift+F4", kCommandWindowTileVertical, "TILEV", CommandRoute::main_frame, "MdiMainFrame: tile", "a document window"},
    {kCommandZoomTextIn, kCommandZoomTextIn, "Zoom-In", "Ctrl+Num+", kCommandZoomTextIn, "ZOOMIN", CommandRoute::document_views, "the views' zoom", "the view's"},
    {kCommandZoomTextOut, kCommandZoomTextOut, "Zoom-Out", "Ctrl+Num-", kCommandZoomTextOut, "ZOOMOUT", CommandRoute::document_views, "the views' zoom", "the view's"},
    // A key of the 2D plot views that has no item of the menu bar.
    {kCommandTableRounding, kCommandTableRounding, nullptr, "Ctrl+Alt+S", 0, nullptr, CommandRoute::analysis_view, "the 2D plot views: the rounding of automatic ranges", "always"},
    // Keys the application translates that have no item of the menu bar.
    {kCommandKeywordHelp, kCommandKeywordHelp, nullptr, "Alt+F1", kCommandKeywordHelp, nullptr, CommandRoute::circuit_views, "the circuit windows' keyword help", "the view's"},
    {kCommandFindAgainKey, kCommandFindAgainKey, "E&xit Analysis", "F3", kCommandFindAgainKey, nullptr, CommandRoute::circuit_views, "the circuit windows' Find again; Exit of the analysis plot view", "the view's"},
};

}  // namespace

// Hands out a view of the table, not a copy. The array is a constant with static storage, so the
// span, the rows and the character pointers in them stay valid for the whole run of the program,
// and callers have nothing to free. Iteration follows the written order of the rows, which makes
// that order visible to callers: moving a row changes what they meet first. The span takes its
// length from the array, so a new row needs no count adjusted elsewhere.
std::span<const CommandRow> CommandTable() { return kCommandTable; }

// Looks an id up by its range, not by equality, so that a family of commands needs only one row.
// The row returned for a family member carries the family's first id, not the one asked for, so a
// caller that needs the member must keep its own id and subtract. For 14605 the row found begins
// at kFirst3DWindowItem, 14603, and 14605 - 14603 = 2 is the member's position counted from zero.
// The rows that span several ids have a null menu text, since one text could not name every
// member.
const CommandRow* FindCommandRow(int id) {
  // The scan runs from the top and stops at the first row that fits, so if two ranges overlapped,
  // the upper row would hide the lower one for the shared ids. The rows are grouped by window and
  // menu, not sorted by id, which rules out a binary search over the table as it stands. The loop
  // variable has to be a reference: the address of a row is returned below, and the address of a
  // by-value loop copy would be dangling once the function ended.
  for (const CommandRow& row : kCommandTable) {
    // Both ends count as part of the range. A single command has the same value in both columns,
    // so the test then comes down to equality. A family's last id is written as first + count - 1:
    // the 3D window items run from 14603 to 14603 + 10 - 1 = 14612, so 14612 fits this row and
    // 14613 does not. Leaving out the - 1 in a new row would claim one id too many, and could take
    // it from a row further down.
    if (id >= row.id && id <= row.last_id) return &row;
  }
  // Reached when no range holds the id. This is an ordinary answer, not an error: nothing is
  // logged or thrown, and the caller must test the pointer before it reads a field or passes the
  // row on by reference to CommandMenuText.
  return nullptr;
}

// Joins the menu text and the key text of a row into one string, with a tab between them, the
// usual way for a menu to set the key apart in its own column. The row for New gives "&New...", a
// tab and "Ctrl+N". The key goes in exactly as the table spells it, so a change of spelling in the
// key column shows up in the menu as well as in what AcceleratorOfKeyText has to parse.
std::string CommandMenuText(const CommandRow& row) {
  // Rows for keys without a menu item, and rows for whole families, have a null menu text. It is
  // replaced by an empty string here because building a std::string from a null pointer is
  // undefined. The ampersand that marks the mnemonic letter is left in the text, as in "E&xit"; a
  // caller that shows the text somewhere other than in a menu has to deal with it itself.
  std::string text = row.menu_text != nullptr ? row.menu_text : "";
  // Without a key no tab is added, so the text does not end in an empty key column. The tab is
  // made a std::string first because a string literal and a character pointer cannot be joined
  // with +. The menu text is not looked at again here: the statistics row, which has a key but no
  // menu text, gives a tab followed by "Alt+Z".
  if (row.key != nullptr) text += std::string("\t") + row.key;
  // The result is empty only when the row has neither a menu text nor a key, as with the recent
  // components' family. An empty result therefore means that the table has no wording for the
  // item, and its text has to come from somewhere else. The string is the caller's own copy and
  // can be changed without touching the table.
  return text;
}

// Reads a key text such as "Ctrl+Shift+W" in two stages: modifier words are cut off the front and
// gathered as bits, then whatever is left is turned into one key code in Qt's numbering. The
// parameter is a std::string, so a row whose key column is null must be skipped by the caller
// before the call. The same key can stand in several rows, for example F3 for Repeat Last Find and
// for Exit Probe, so the result does not identify a command by itself; the row it was read from
// does.
Accelerator AcceleratorOfKeyText(const std::string& text) {
  // All three fields start at zero, and this function fills in only the modifiers and the key. The
  // remaining field is still zero on return. A key left at zero is also the sign that no key code
  // was set, which is why the branches below need no separate failure result.
  Accelerator accelerator{0, 0, 0};
  // A working copy, since the parsing eats the text from the front while the parameter is a
  // constant reference. At each moment it holds the part not yet understood: for "Ctrl+Alt+1" it
  // goes from the full text to "Alt+1" and then to "1".
  std::string rest = text;
  // Modifier words come first, each with its "+"; what remains names the key.
  for (bool found = true; found;) {
    // Cleared at the start of a pass, so that only a word cut off in this pass can ask for another
    // one. The loop is sure to end: each pass that continues it has made the remaining text
    // shorter, and a pass that finds no word is the last. Even a text without modifiers, such as
    // "F10", goes through one full pass before the key is read.
    found = false;
    // The words are matched with this exact spelling and case. "Num" has no plus sign of its own
    // because the sign after it is the key: "Ctrl+Num+" loses "Ctrl+", then "Num", and leaves "+"
    // with the Ctrl and keypad bits set. With "Num+" in the list that text would have no key left.
    // The braced list needs one common element type, so the constant for a further modifier must
    // have the same type as these; the literals may differ in length, because each pair stores a
    // character pointer.
    for (const auto& [word, bit] : {std::pair{"Ctrl+", kAccelCtrl}, std::pair{"Shift+", kAccelShift},
                                    std::pair{"Alt+", kAccelAlt}, std::pair{"Num", kAccelKeypad}}) {
      // The list gives a bare character pointer, which knows no length. The string made from it
      // supplies the size that the length test, the comparison and the erase below all use, so the
      // three cannot disagree about how much text belongs to the word.
      const std::string prefix = word;
      // The text must be longer than the word, not just as long, so that at least one character
      // remains to name the key. A bare "Num" or "Ctrl+" is therefore not cut down to nothing but
      // is kept as the rest. For "Num+" the sizes are 4 and 3 and the word is taken. The
      // comparison covers only the first characters, so a word in the middle of the text is not
      // seen until everything before it has been removed.
      if (rest.size() > prefix.size() && rest.compare(0, prefix.size(), prefix) == 0) {
        // Each word adds its bit to those already found, so the order in the text does not matter:
        // "Ctrl+Shift+C" and "Shift+Ctrl+C" end with the same modifiers. A word that appeared
        // twice would set the same bit again and change nothing. The keypad mark travels in this
        // field too, which keeps the plus of "Ctrl+Num+" distinct from a plain "Ctrl++" although
        // both have the same key code.
        accelerator.modifiers |= bit;
        // Cutting at the front brings the next word to position 0, where the later entries of the
        // list can match it in the same pass. "Ctrl+Shift+W" becomes "Shift+W" and then "W" within
        // one pass, because Ctrl stands before Shift in the list.
        rest.erase(0, prefix.size());
        // Asks for another pass, which is needed when the words come in a different order from the
        // list. In "Shift+Ctrl+X" the first pass tries Ctrl too early, then removes "Shift+"; only
        // the second pass finds "Ctrl+" at the front. The third pass finds nothing and ends the
        // loop with "X". With a single pass, "Ctrl+X" would be left over and the Ctrl bit would be
        // missing.
        found = true;
      }
    }
  }
  // By now the modifiers are gone, so these branches see only the name of the key, and it does not
  // matter which modifiers came before it. The three cases are this one name, a single character,
  // and everything else, which includes an empty text.
  if (rest == "Del") {
    // The spelling is the one in the key column of the Clear command. It is given its Qt code
    // directly, without a detour through QKeySequence.
    accelerator.key = Qt::Key_Delete;
  } else if (rest.size() == 1) {
    // A letter, digit or sign: its key code is its (upper-case) character code.
    const char c = rest[0];
    // Qt numbers the letter, digit and ASCII sign keys by their character codes, with letters in
    // upper case, so the character can serve as the code. A small 'n' gives 110 - 97 + 65 = 78,
    // the same as 'N'; '1' stays 49 and '.' stays 46. Only a to z are shifted, and the test does
    // not depend on the locale. A capital letter does not imply Shift: "Ctrl+N" sets the Ctrl bit
    // alone, and Shift has to be spelt out as in "Ctrl+Shift+P".
    accelerator.key = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  } else {
    // Names of more than one character, such as "F10" or "Home", are left to Qt, which knows them
    // in its portable spelling; that is the form fromString expects when no format is given. A new
    // row can therefore use another key name that Qt knows without any change here, as long as it
    // is spelt Qt's way. An empty text also arrives here and gives an empty sequence.
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(rest));
    // A QKeySequence can hold several key presses in a row, but an accelerator has room for one
    // key. With a count of 0, from an empty text, or of 2, from a text such as "F2, F3", the key
    // stays 0. Testing the count first also means that entry 0 is read only when it exists. The
    // call to key() takes the key without modifiers, so the bits in the accelerator come solely
    // from the words removed above.
    if (sequence.count() == 1) accelerator.key = sequence[0].key();
  }
  // Returned even when no key was set, and modifiers found before that point stay in it. A caller
  // should therefore judge success by a key other than zero, not by the modifiers. For
  // "Ctrl+Alt+1" the result holds the Ctrl and Alt bits and key 49; for "Alt+." it holds the Alt
  // bit and key 46.
  return accelerator;
}
