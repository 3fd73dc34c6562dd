// The menus of an analysis: while an analysis is set up, the main window's Component, Analysis
// and Design popups make way for the analysis kind's popup ("&Transient", "&AC" or "&DC": run,
// limits, stepping, numeric output), the "&Scope" popup (modes, scales, cursors, view options)
// and the "&Monte Carlo" popup; when the analysis ends the main menus come back where they
// were. Items whose commands no window handles yet show greyed.
#pragma once

#include <span>

#include "platform/ui/menu_template.h"

// Items of the analysis menus that the main frame routes (the rest are the analysis plot view's).
constexpr int kCommandAddPerformanceWindow = 14570;
constexpr int kCommandDeletePerformanceWindow = 14572;
constexpr int kCommandAdd3DWindow = 14600;
constexpr int kCommandDelete3DWindow = 14602;
constexpr int kCommandAddHistogram = 17144;
constexpr int kCommandDeleteHistograms = 17181;
constexpr int kCommandReduceDataPoints = 18700;

// The kind's analysis popup (0 transient, 1 AC, 2 DC), the Scope popup and the Monte Carlo popup.
std::span<const MenuTemplateItem> AnalysisKindMenuTemplate();
std::span<const MenuTemplateItem> ScopeMenuTemplate();
std::span<const MenuTemplateItem> MonteCarloMenuTemplate();
// The title of the kind's analysis popup.
const char* AnalysisMenuTitle(int kind);

// Puts the analysis popups into the main window's menu bar in place of Component, Analysis and
// Design, in probe mode followed by the "&Probe" popup and the kind's Y and X axis popups;
// nothing when they are in already or no main window exists.
void InstallAnalysisMenus(int kind, bool probe = false);
// Takes the analysis popups out and puts the kept main popups back.
void RestoreMainMenus();
bool AnalysisMenusInstalled();
