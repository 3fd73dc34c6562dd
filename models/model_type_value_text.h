// Model parameter values as the program shows and writes them.
#pragma once

#include <string>
#include <string_view>

// "undefined" for the not-given value, else the value in engineering form with up to 15
// significant digits (the model library window's value column).
std::string FormatModelValue(double value);

// One parameter value by its row's kind: a number in engineering form ("undefined" when not
// given), a state name in double quotes ("" when empty), or a text in double quotes, cut to its
// first 32 characters. Model texts and the value texts of model objects use it.
std::string FormatParamValue(int type, int row, double number, std::string_view text);
