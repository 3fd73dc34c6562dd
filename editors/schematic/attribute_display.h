// Attribute Display: the values of five standard attributes (PART, VALUE, MODEL, TIMING MODEL,
// I/O MODEL) shown or hidden on every component of a circuit at once, on every page.
#pragma once

#include <array>

class Circuit;

// What one row asks for.
enum class AttributeDisplayChange { kKeep, kTurnOn, kTurnOff };

// The attribute ids of the five rows, in their order.
constexpr std::array<int, 5> kAttributeDisplayRows = {1, 2, 3, 6, 7};

// Sets or clears the value display flag of each row's attribute in every component that has it;
// components without it are left alone. The number of attributes changed.
int ApplyAttributeDisplay(Circuit& circuit, const std::array<AttributeDisplayChange, 5>& changes);
