// Whether a text may stand as a name in expressions: node names given by grid texts must not be
// reserved words of the expression language and must be made of name characters only.
#pragma once

#include <string_view>

// True for a name that is reserved in expressions (compared upper-cased) or that is empty or
// holds a character other than letters, digits and "_ $ / - + * %".
bool IsReservedOrBadName(std::string_view name);
