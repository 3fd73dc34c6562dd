#pragma once
// What a plotted expression is compiled with: the token kinds it may use at its top level, and
// the mask bit that marks the parse as a plot's (beside the analysis kind's own bit).
#include <cstdint>

constexpr uint32_t kPlotExpressionClasses = 0x7C840;
constexpr uint32_t kPlotMask = 0x10;
