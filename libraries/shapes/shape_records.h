// The kind data records the shape editor makes: a TEXT object's record (its rectangle, font,
// face name and text) and an included shape's record (position, orientation and name), and the
// test that keeps a shape from including itself through others.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "circuit/shape.h"
#include "core/font_spec.h"

// A TEXT record anchored at the point, its rectangle empty until it is measured.
std::vector<uint8_t> MakeTextRecord(ShapePoint anchor, const std::string& text, const FontSpec& font);
FontSpec TextRecordFont(const std::vector<uint8_t>& data);
std::string TextRecordText(const std::vector<uint8_t>& data);
// Gives a TEXT object a new font, keeping its text and anchor.
void SetTextRecordFont(ShapeObject& object, const FontSpec& font);

// An included shape's record: its box's top-left at the point, orientation 0.
std::vector<uint8_t> MakeIncludedRecord(ShapePoint at, const Shape& shape);

// Whether `outer` is `target` or includes it, directly or through the shapes it includes.
bool ShapeIncludesShape(const Shape* outer, const Shape* target);

// The message that the shape cannot be included because it includes the current shape.
constexpr int kIncludeCycleId = 13387;
void ReportIncludeCycle(const Shape& chosen);
