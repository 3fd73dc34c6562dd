// The statement template scanner: device kinds carry their instance parameters as SPICE keyword
// text in a part attribute ("Z0=50 TD=10N", "L=1U W=10U OFF IC=1,2"). A short template
// describes each form, and one scanner matches a text against it and stores the values.
//
// Template tokens:
//   < >          a region: its optional items may come in any order, each as often as the
//                region is scanned again
//   [ ]          an optional group; groups nest
//   %d %g %f %t  a value item; each takes the next output, in template order, whether or not the
//                value is present
//   %*           skips one input token and takes no output
//   , =          separators that must follow a matched keyword in the input
//   other words  keywords, matched without case; a keyword followed at once by a value item
//                (OFF%d) is a flag: its presence stores 1
// Absent items leave their outputs untouched, so callers preset them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

class MessageComponent;

// A value with the flag that says it was read ("%t").
struct TemplateGivenValue {
  double value = 0;
  int32_t given = 0;
};

// Where an item's value goes: "%d" an integer (truncated toward zero), "%g" and "%f" a double,
// "%t" a value with its given flag.
using TemplateOutput = std::variant<int32_t*, double*, TemplateGivenValue*>;

// 0 when the text matches the template, else 15055 after a message naming the part.
int ScanStatementByTemplate(const MessageComponent* part, std::string_view templateText, std::string_view text,
                            std::span<const TemplateOutput> outputs);
